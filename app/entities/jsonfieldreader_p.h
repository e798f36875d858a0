#pragma once

#include "fieldextractor.h"

#include <QJsonObject>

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
        bool ok = false;
        T value = FieldExtractor::extract<T>(Entity::getFieldName(field), m_json, defaultValue,
                                             m_queryId, &ok);
        m_allRead = m_allRead && ok;
        return value;
    }

    bool allRead() const { return m_allRead; }

private:
    const QJsonObject &m_json;
    const char *m_queryId;
    bool m_allRead = true;
};
