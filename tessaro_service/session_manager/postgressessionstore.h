#pragma once

#include "sessionstore.h"

#include <memory>
#include <string>

namespace tessaro::sessions {

// Where the session database is; the values of the session_db_* settings.
struct SessionStoreSettings
{
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    std::string dbname;
    std::string sslmode;
};

class PostgresSessionStorePrivate;

// The session store in the PostgreSQL table "sessions" ("id" uuid primary key, "user_uuid"
// uuid, "timestamp" timestamp with time zone). The constructor connects and creates the table,
// or adds its missing columns; a database that cannot be reached is reported on the diagnostics
// and tried again on the next call, as is a connection that broke. One connection serves every
// call, one call at a time. The password and the connection string never reach the diagnostics.
class PostgresSessionStore final : public SessionStore
{
public:
    explicit PostgresSessionStore(const SessionStoreSettings &settings, Diagnostics out = printLine);
    ~PostgresSessionStore() override;

    // The libpq connection string: host, port, user, password, dbname and sslmode in this
    // order, each value in single quotes with backslash and quote escaped. Empty values are left
    // out, so that the library's defaults apply.
    static std::string connectionString(const SessionStoreSettings &settings);

protected:
    bool addRow(const boost::uuids::uuid &session, const boost::uuids::uuid &user) override;
    std::vector<boost::uuids::uuid> rowsOf(const boost::uuids::uuid &user) override;
    void removeRow(const boost::uuids::uuid &session) override;

private:
    std::unique_ptr<PostgresSessionStorePrivate> d;
};

} // namespace tessaro::sessions
