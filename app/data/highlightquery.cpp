/*
 * Builds the texts that read codings and sends nothing itself. Methods that want ids go through
 * idList, which selects the id field alone; the others go through rows, which selects all
 * non-attached fields. Both end in craftQuery. The answer arrives under the query's name, so
 * whoever reads it must look for the same name that is built here.
 */
#include "highlightquery.h"

#include "graphqltext.h"
#include "highlight.h"
#include "queryarguments_p.h"

namespace {

// The argument name comes from the entity model, so filters and selected fields share one
// spelling. The id is handed on unchecked.
QString idArgument(HighlightField field, int id)
{
    return QueryArguments::integer(Highlight::getFieldName(field), id);
}

// Without filters the query has no arguments and asks for the ids of all codings. Its name has the
// form that DataHelper::getIds looks up.
QString idList(const QStringList &filters)
{
    return craftQuery(Highlight::getTypeIdentifier(), "QueryList", filters,
                      {Highlight::getFieldName(HighlightField::highlightId)});
}

// For queries whose name is not simply the type name plus a suffix; such callers pass the full
// name and an empty suffix.
QString rows(const QString &name, const char *suffix, const QStringList &arguments)
{
    return craftQuery(name, suffix, arguments, Highlight::getAllNonAttachedFieldNames());
}

QString rows(const char *suffix, const QStringList &arguments)
{
    return rows(Highlight::getTypeIdentifier(), suffix, arguments);
}

} // namespace

QString HighlightQuery::findIds()
{
    return idList({});
}

QString HighlightQuery::findIdsByMotifId(int motifId)
{
    return idList({idArgument(HighlightField::motifId, motifId)});
}

QString HighlightQuery::findIdsBySourceId(int sourceId)
{
    return idList({idArgument(HighlightField::sourceId, sourceId)});
}

QString HighlightQuery::findIdsByQuestionId(int questionId)
{
    return idList({idArgument(HighlightField::questionId, questionId)});
}

QString HighlightQuery::findIdsByQuestionAndSourceId(int questionId, int sourceId)
{
    // The question comes first here, but the source comes first in findBySourceAndQuestion. Both
    // are plain ints, so swapped ids compile without a warning.
    return idList({idArgument(HighlightField::questionId, questionId),
                   idArgument(HighlightField::sourceId, sourceId)});
}

QString HighlightQuery::findIdsByMotifAndSourceId(int motifId, int sourceId)
{
    return idList({idArgument(HighlightField::motifId, motifId),
                   idArgument(HighlightField::sourceId, sourceId)});
}

QString HighlightQuery::findBySourceQuestionAndMotif(int sourceId, int questionId, int motifId)
{
    return rows("QueryList", {idArgument(HighlightField::sourceId, sourceId),
                              idArgument(HighlightField::questionId, questionId),
                              idArgument(HighlightField::motifId, motifId)});
}

QString HighlightQuery::findBySourceQuestionAndMotifs(int sourceId, int questionId,
                                                      const QString &motifIds)
{
    // The list comes back under this name, so DataHelper::queryList needs it as resultName; the
    // default name would not find it. The motif ids travel as one string such as "3,8", not as a
    // GraphQL list.
    return rows(QStringLiteral("highlightQueryListBySourceQuestionAndMotifs"), "",
                {idArgument(HighlightField::sourceId, sourceId),
                 idArgument(HighlightField::questionId, questionId),
                 QueryArguments::string(QStringLiteral("motifIds"), motifIds)});
}

QString HighlightQuery::findByMotif(int motifId)
{
    return rows("QueryList", {idArgument(HighlightField::motifId, motifId)});
}

QString HighlightQuery::findBySource(int sourceId)
{
    return rows("QueryList", {idArgument(HighlightField::sourceId, sourceId)});
}

QString HighlightQuery::findBySourceAndQuestion(int sourceId, int questionId)
{
    return rows("QueryList", {idArgument(HighlightField::sourceId, sourceId),
                              idArgument(HighlightField::questionId, questionId)});
}

QString HighlightQuery::findBySourceAndQuestionWithOffset(int sourceId, int questionId, int offset,
                                                          int length)
{
    // DataHelper::queryList reaches this list without a resultName, through its first fallback. An
    // offset of 100 with a length of 50 describes the window of characters 100 to 149.
    return rows("QueryListWithOffset",
                {idArgument(HighlightField::sourceId, sourceId),
                 idArgument(HighlightField::questionId, questionId),
                 QueryArguments::integer(QStringLiteral("sourceOffset"), offset),
                 QueryArguments::integer(QStringLiteral("sourceLength"), length)});
}

QString HighlightQuery::queryWithCriteria(int motifId, const QString &fieldName, const QString &op,
                                          const QString &value, int keyId)
{
    // The motif filter goes in first; appendCriterion then extends the same list through the
    // pointer, before rows joins it.
    QStringList arguments{idArgument(HighlightField::motifId, motifId)};
    QueryArguments::appendCriterion(&arguments, fieldName, op, value, keyId);
    // As with the list by motifs, the reader has to pass this query name as resultName.
    return rows(QStringLiteral("highlightQueryListWithCriteria"), "", arguments);
}
