#pragma once

#include <QMap>
#include <QString>

// The values that the application's service code shares: the access-level table and the time
// limits of the WebSocket and HTTP waits. One instance per process.
class API
{
public:
    // The process-wide instance, created on the first call.
    static API *instance();

    // Access names and their levels: "revoked" 0, "read" 1, "write" 2, "owner" 3. A name that the
    // table lacks counts as 0.
    static const QMap<QString, int> accessRight;

    // Age in seconds after which a cloud access token is refreshed before a request.
    static const int tokenRefreshRate = 1500;
    // Milliseconds that the connection waits for the answer to one of its own HTTP requests.
    static const int HTTPDeadline = 15000;
    // Milliseconds that a blocking WebSocket request waits for its reply.
    static const int WSDeadline = 50000;
    // Milliseconds that a lost WebSocket connection is waited for before it is given up.
    static const int WSTimeout = 60000;

    // The level of an access name; 0 for a name that the table lacks.
    static int accessLevel(const QString &accessName);
    // The name whose level is 0 ("revoked").
    static QString revokedAccessName();

private:
    API() = default;
};
