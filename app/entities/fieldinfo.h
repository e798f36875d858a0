#pragma once

#include <QString>
#include <QVariant>

// One row of an entity's field table: how a field is named towards the service (JSON key and
// GraphQL argument), in list models and QML (role name), and whether it is sent and queried.
struct FieldInfo
{
    // The empty row, what a lookup of a field that a table lacks yields: never queried, never sent.
    FieldInfo() = default;
    FieldInfo(int tag, const QString &roleName, const QString &jsonKey, bool joined, bool attached,
              const QVariant &defaultValue);

    // Rows order by their JSON key.
    bool operator<(const FieldInfo &other) const { return jsonKey < other.jsonKey; }

    QString jsonKey;
    QString roleName;
    // Delivered by the service from another record: queried, never sent.
    bool joined = false;
    // Lives on the client only: neither queried nor sent.
    bool attached = true;
    QVariant defaultValue;
    bool valid = false;
    int tag = 0;
};
