#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class DataHelper;

// One condition of a criteria query, built from a map of the query screen's criteria list:
// "<field> <operator> <value>" on a property of the codings, joined to the next condition by
// AND or OR, and possibly a member of a bracketed group (level 1). Its results are one row per
// motif of the project: {"motif": the motif's property map, "highlights": the property maps of
// its codings that satisfy the condition}.
class QueryCriterion
{
public:
    // Reads "operator", "junctionOperator", "level", "property" and "value"; the criterion is
    // valid when the operator is one of the six comparisons, the junction " AND" or " OR" (any
    // letter case, with its leading blank), the level 0 or 1, the property not empty and the
    // value not the invalid variant.
    explicit QueryCriterion(const QVariantMap &criterion);

    // Property code to the field name that the service's criteria query understands; a property
    // outside this map is a metadata key id.
    static const QMap<QString, QString> fields;

    QString op() const { return m_operator; }
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    bool isAndJunction() const { return m_andJunction; }
    bool isValid() const { return m_valid; }
    QString property() const { return m_property; }
    QVariant value() const { return m_value; }
    const QVariantList &results() const { return m_results; }
    void setResults(const QVariantList &results) { m_results = results; }

    // The text of the criterion's request: the criteria query for its field, operator and
    // value (with the key id of a metadata criterion); without arguments, so every coding of
    // every motif, when the value is empty.
    QString queryText() const;
    // Sends the criterion's request, waiting for the answer, and appends its rows to the
    // results; a refused or failed request appends none.
    void executeQuery(const DataHelper &dataHelper);
    // The rows of an answer's "motifQueryListWithHighlightsAndCriteria" value; anything but an
    // array gives none.
    static QVariantList rowsOfAnswer(const QJsonValue &answer);

private:
    QString m_operator;
    int m_level = 0;
    bool m_andJunction = false;
    bool m_valid = false;
    QString m_property;
    QVariant m_value;
    QVariantList m_results;
};
