#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>

// One row of a key-value answer of the service: a key with a value and a subvalue. The motif
// coding counts use it with the motif id as key, the motif's own coding count as value and the
// count of the motif and the motifs below it as subvalue.
template<typename K>
class KeyVariantValueModel
{
public:
    KeyVariantValueModel() = default;
    KeyVariantValueModel(const K &key, const QVariant &value, const QVariant &subvalue)
        : m_key(key)
        , m_value(value)
        , m_subvalue(subvalue)
    {
    }
    // Reads "key", "value" and "subvalue" as integers, 0 when missing or not a whole number. The
    // query id is not used.
    KeyVariantValueModel(const QJsonObject &json, const char *queryId)
        : m_key(json.value(QLatin1String("key")).toInt(0))
        , m_value(json.value(QLatin1String("value")).toInt(0))
        , m_subvalue(json.value(QLatin1String("subvalue")).toInt(0))
    {
        Q_UNUSED(queryId)
    }

    // The name of the service query that answers these rows, without its "QueryList" suffix.
    static QString getTypeIdentifier() { return QStringLiteral("quoteCountsInMotifs"); }

    K key() const { return m_key; }
    QVariant value() const { return m_value; }
    QVariant subvalue() const { return m_subvalue; }

private:
    K m_key = K();
    QVariant m_value;
    QVariant m_subvalue;
};
