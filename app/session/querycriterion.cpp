/*
 * Checks one filter criterion from a variant map, builds the query text for it and converts the
 * JSON answer into rows of a motif with its highlights. The constructor does the checking,
 * queryText() picks the field, and executeQuery() sends the text and collects what rowsOfAnswer()
 * makes of the reply.
 */
#include "querycriterion.h"

#include "dataaccess.h"
#include "highlight.h"
#include "motif.h"
#include "motifquery.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace {

const char ResultKey[] = "motifQueryListWithHighlightsAndCriteria";
const char Context[] = "motifWithHighlightsAndCriteria";

} // namespace

// Property codes that stand for fixed fields. queryText() treats a property absent from this map
// as a metadata id.
const QMap<QString, QString> QueryCriterion::fields = {
    {QStringLiteral("HA"), QStringLiteral("highlightAuthor")},
    {QStringLiteral("HD"), QStringLiteral("highlightDate")},
    {QStringLiteral("OA"), QStringLiteral("motifAuthor")},
    {QStringLiteral("OD"), QStringLiteral("motifDate")},
    {QStringLiteral("GR"), QStringLiteral("level")},
    {QStringLiteral("ST"), QStringLiteral("sourceId")},
};

// Validates step by step and sets m_valid only in the last line, so an early return leaves the
// later members unassigned.
QueryCriterion::QueryCriterion(const QVariantMap &criterion)
{
    static const QStringList allowedOperators = {QStringLiteral("="), QStringLiteral("!="),
                                                 QStringLiteral("<"), QStringLiteral("<="),
                                                 QStringLiteral(">"), QStringLiteral(">=")};
    m_operator = criterion.value(QStringLiteral("operator")).toString();
    if (!allowedOperators.contains(m_operator))
        return;
    // The leading space belongs to the accepted value: " and" passes after upper-casing, "and"
    // does not.
    const QString junction
        = criterion.value(QStringLiteral("junctionOperator")).toString().toUpper();
    if (junction != QLatin1String(" OR") && junction != QLatin1String(" AND"))
        return;
    m_andJunction = junction == QLatin1String(" AND");
    // toInt() yields 0 for a missing or non-numeric level, which then passes as level 0.
    m_level = criterion.value(QStringLiteral("level")).toInt();
    if (m_level != 0 && m_level != 1)
        return;
    m_property = criterion.value(QStringLiteral("property")).toString();
    m_value = criterion.value(QStringLiteral("value"));
    m_valid = !m_property.isEmpty() && m_value.isValid();
}

QString QueryCriterion::queryText() const
{
    const auto field = fields.constFind(m_property);
    const bool metadata = field == fields.constEnd();
    // A property "12" queries the field "value" with id 12, while "OA" queries motifAuthor with
    // -1. The iterator is dereferenced only when the lookup succeeded, since the end iterator has
    // no value.
    return MotifQuery::findWithHighlightsAndCriteria(metadata ? QStringLiteral("value") : *field,
                                                     m_operator, m_value.toString(),
                                                     metadata ? m_property.toInt() : -1);
}

void QueryCriterion::executeQuery(const DataHelper &dataHelper)
{
    // Appends, so running the query again adds to the earlier results instead of replacing them.
    m_results.append(rowsOfAnswer(dataHelper.rawQuery(queryText(), QLatin1String(ResultKey))));
}

QVariantList QueryCriterion::rowsOfAnswer(const QJsonValue &answer)
{
    QVariantList rows;
    // An answer that is not an array becomes an empty one and gives no rows.
    const QJsonArray motifs = answer.toArray();
    rows.reserve(motifs.size());
    for (const QJsonValue &element : motifs) {
        const QJsonObject object = element.toObject();
        const QJsonArray codings = object.value(QLatin1String("highlights")).toArray();
        QVariantList highlights;
        highlights.reserve(codings.size());
        for (const QJsonValue &coding : codings)
            highlights.append(Highlight(coding.toObject(), Context).propertyMap());
        // The motif is read from the same object that carries the highlights; one without
        // highlights still gets a row, with an empty list.
        rows.append(QVariantMap{{QStringLiteral("motif"), Motif(object, Context).propertyMap()},
                                {QStringLiteral("highlights"), highlights}});
    }
    return rows;
}
