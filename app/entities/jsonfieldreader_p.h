#pragma once

#include "fieldextractor.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

// Reads the fields of one entity's JSON object in turn, each under its key from the entity's field
// table, and remembers whether every read succeeded.
template<typename Entity>
class JsonFieldReader
{
public:
    JsonFieldReader(const QJsonObject &json, const char *queryId)
        : m_json(json)
        , m_queryId(queryId)
    {
    }

    template<typename T>
    T read(typename Entity::Field field, const T &defaultValue)
    {
        // The variant reader leaves the flag alone when it succeeds.
        bool ok = true;
        T value = FieldExtractor::extract<T>(keyOf(field), m_json, defaultValue, m_queryId, &ok);
        m_allRead = m_allRead && ok;
        return value;
    }

    bool allRead() const { return m_allRead; }

private:
    // The JSON keys of the entity's fields, indexed from the first field; looked up once.
    static const QString &keyOf(typename Entity::Field field)
    {
        static const QVector<QString> keys = [] {
            QVector<QString> result;
            const int first = static_cast<int>(Entity::firstField());
            const int last = static_cast<int>(Entity::lastField());
            for (int field = first; field <= last; ++field)
                result.append(Entity::getFieldName(static_cast<typename Entity::Field>(field)));
            return result;
        }();
        return keys.at(static_cast<int>(field) - static_cast<int>(Entity::firstField()));
    }

    const QJsonObject &m_json;
    const char *m_queryId;
    bool m_allRead = true;
};
