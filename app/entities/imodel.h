#pragma once

#include "fieldinfo.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// How getFieldValue() answers for a timestamp field: the stored value, or the current time as
// whole seconds since the Unix epoch.
enum class ValueMode : int {
    Stored = 0,
    Now = 1,
};

// The base of every entity value: the field table of the entity type with its derived sets, and
// the virtual interface shared by all entity values.
//
// KeyType is the type of the entity's key (int, or QString for text-keyed entities), FieldEnum
// the entity's field enumeration, numbered from 257. Each entity type defines the explicit
// specialisation of initAllFields() for its instance of this template.
template<typename KeyType, typename FieldEnum>
class IModel
{
public:
    using Key = KeyType;
    using Field = FieldEnum;
    using FieldTable = QMap<FieldEnum, FieldInfo>;

    virtual ~IModel() = default;

    // Whether the value may be used; each entity type states its rule.
    virtual bool isValid() const = 0;
    virtual KeyType getId() const = 0;
    // The GraphQL argument list of the value, one "key:value" per sent field, in field order.
    virtual QStringList toJsonStringList() const = 0;
    virtual void emptyHook() {}
    // The value of one field; an invalid variant for a number the entity does not have.
    virtual QVariant getFieldValue(int field, ValueMode mode = ValueMode::Stored) const = 0;

    // True when every insertable field holds an equal stored value in both values; the update
    // commands use it to discard an edit that changes nothing.
    virtual bool hasSameValues(const IModel &other) const
    {
        const FieldTable &fields = getAllInsertableFields();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
            const int field = static_cast<int>(it.key());
            if (getFieldValue(field, ValueMode::Stored)
                != other.getFieldValue(field, ValueMode::Stored))
                return false;
        }
        return true;
    }

    // Role name to stored value, over every field of the table.
    virtual QVariantMap toVariantMap() const
    {
        QVariantMap map;
        const FieldTable &fields = getAllFields();
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            map.insert(it->roleName, getFieldValue(static_cast<int>(it.key()), ValueMode::Stored));
        return map;
    }

    virtual QJsonValue toJsonValue() const
    {
        return QJsonValue(QJsonObject::fromVariantMap(toVariantMap()));
    }

    // The property map handed to QML: the same as toVariantMap().
    QVariantMap propertyMap() const { return toVariantMap(); }

    bool isBuiltFromJson() const { return m_builtFromJson; }

    static FieldEnum getIdField() { return static_cast<FieldEnum>(257); }
    static FieldEnum firstField() { return static_cast<FieldEnum>(257); }
    static FieldEnum lastField() { return getAllFields().lastKey(); }

    // A newly built field table; defined by each entity type, called by getAllFields() only.
    static FieldTable initAllFields();

    static const FieldTable &getAllFields()
    {
        static const FieldTable fields = initAllFields();
        return fields;
    }

    // The row of a field, or the empty row when the table lacks it.
    static FieldInfo getFieldInfo(FieldEnum field) { return getAllFields().value(field); }

    // The JSON key of a field; empty for a field that the table lacks.
    static QString getFieldName(FieldEnum field)
    {
        const FieldTable &fields = getAllFields();
        const auto it = fields.constFind(field);
        return it == fields.constEnd() ? QString() : it->jsonKey;
    }

    // The fields that are sent: neither joined nor client-only.
    static const FieldTable &getAllInsertableFields()
    {
        static const FieldTable fields = [] {
            FieldTable result;
            const FieldTable &all = getAllFields();
            for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
                if (!it->joined && !it->attached)
                    result.insert(it.key(), it.value());
            }
            return result;
        }();
        return fields;
    }

    // The fields that are queried: every field that is not client-only, joined ones included.
    static const FieldTable &getAllNonAttachedFields()
    {
        static const FieldTable fields = [] {
            FieldTable result = getAllFields();
            for (auto it = result.begin(); it != result.end();) {
                if (it->attached)
                    it = result.erase(it);
                else
                    ++it;
            }
            return result;
        }();
        return fields;
    }

    // The JSON keys of the non-attached fields in field order: the GraphQL selection set of every
    // query and mutation of the entity.
    static const QStringList &getAllNonAttachedFieldNames()
    {
        static const QStringList names = [] {
            QStringList result;
            const FieldTable &fields = getAllNonAttachedFields();
            for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
                result.append(it->jsonKey);
            return result;
        }();
        return names;
    }

    // Field number to role name (UTF-8) over every field, joined and client-only ones included.
    static QHash<int, QByteArray> roleNamesForModel()
    {
        static const QHash<int, QByteArray> roles = [] {
            QHash<int, QByteArray> result;
            const FieldTable &fields = getAllFields();
            for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
                result.insert(static_cast<int>(it.key()), it->roleName.toUtf8());
            return result;
        }();
        return roles;
    }

protected:
    IModel() = default;
    IModel(bool builtFromJson, bool valid)
        : m_builtFromJson(builtFromJson)
        , m_valid(valid)
    {
    }
    // A copy counts as valid whatever its source; assignment copies both flags.
    IModel(const IModel &other)
        : m_builtFromJson(other.m_builtFromJson)
        , m_valid(true)
    {
    }
    IModel &operator=(const IModel &other)
    {
        m_builtFromJson = other.m_builtFromJson;
        m_valid = other.m_valid;
        return *this;
    }

    // Shorthand for the rows of an entity's initAllFields().
    static FieldInfo row(const char *roleName, const char *jsonKey, bool joined, bool attached,
                         const QVariant &defaultValue)
    {
        return FieldInfo(1, QString::fromLatin1(roleName), QString::fromLatin1(jsonKey), joined,
                         attached, defaultValue);
    }

    bool m_builtFromJson = false;
    bool m_valid = false;
};
