#include "fieldinfo.h"

FieldInfo::FieldInfo(int tag, const QString &roleName, const QString &jsonKey, bool joined,
                     bool attached, const QVariant &defaultValue)
    : jsonKey(jsonKey)
    , roleName(roleName)
    , joined(joined)
    , attached(attached)
    , defaultValue(defaultValue)
    , valid(true)
    , tag(tag)
{
}
