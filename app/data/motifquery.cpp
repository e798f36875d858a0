/*
 * Each method hands craftQuery a list name, its arguments and the fields to select, and returns
 * the text; nothing is sent from here. Most reads join the type identifier and "QueryList", while
 * the criteria read names its list in full.
 */
#include "motifquery.h"

#include "graphqltext.h"
#include "highlight.h"
#include "motif.h"
#include "queryarguments_p.h"

QString MotifQuery::findIds()
{
    return craftQuery(Motif::getTypeIdentifier(), "QueryList", {},
                      {Motif::getFieldName(MotifField::motifId)});
}

QString MotifQuery::findIdsByParentId(int parentId)
{
    const QString parentKey = Motif::getFieldName(MotifField::parentMotifId);
    return craftQuery(Motif::getTypeIdentifier(), "QueryList",
                      {QueryArguments::integer(parentKey, parentId)},
                      {Motif::getFieldName(MotifField::motifId)});
}

QString MotifQuery::findIdsOfParents()
{
    return craftQuery(Motif::getTypeIdentifier(), "QueryList", {},
                      {Motif::getFieldName(MotifField::parentMotifId)});
}

QString MotifQuery::findIdsAndParents()
{
    return craftQuery(Motif::getTypeIdentifier(), "QueryList", {},
                      {Motif::getFieldName(MotifField::motifId),
                       Motif::getFieldName(MotifField::parentMotifId)});
}

QString MotifQuery::findWithHighlightsAndCriteria(const QString &fieldName, const QString &op,
                                                  const QString &value, int keyId)
{
    QStringList arguments;
    // An incomplete criterion adds nothing, so the query then goes out unfiltered.
    QueryArguments::appendCriterion(&arguments, fieldName, op, value, keyId);
    QStringList selection = Motif::getAllNonAttachedFieldNames();
    // The nested selection is spliced in as ordinary entries, so the opening brace, the coding
    // fields and the closing brace must keep this order.
    selection.append(QStringLiteral(" highlights{"));
    selection.append(Highlight::getAllNonAttachedFieldNames());
    selection.append(QStringLiteral("}"));
    // The whole list name is the first argument here, hence the empty suffix.
    return craftQuery(QStringLiteral("motifQueryListWithHighlightsAndCriteria"), "", arguments,
                      selection);
}
