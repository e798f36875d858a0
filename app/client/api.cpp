#include "api.h"

const QMap<QString, int> API::accessRight = {
    {QStringLiteral("revoked"), 0},
    {QStringLiteral("read"), 1},
    {QStringLiteral("write"), 2},
    {QStringLiteral("owner"), 3},
};

API *API::instance()
{
    static API *const api = new API;
    return api;
}

int API::accessLevel(const QString &accessName)
{
    return accessRight.value(accessName, 0);
}

QString API::revokedAccessName()
{
    return accessRight.key(0);
}
