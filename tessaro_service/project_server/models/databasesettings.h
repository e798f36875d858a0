#pragma once

#include <chrono>
#include <string>

namespace tessaro::models {

// What the service's configuration says about project databases. `driver` is the configured
// database type: "postgres" selects PostgreSQL, anything else (empty included) SQLite files.
// The other values are used for PostgreSQL only and are never printed.
struct DatabaseSettings
{
    std::string driver = "sqlite";
    std::string user;
    std::string password;
    std::string host;
    std::string port;
    std::string sslMode;
    // PostgreSQL: the longest a statement may run (the server's statement_timeout); zero for
    // the server's own setting.
    std::chrono::milliseconds statementTimeout{0};

    static bool isPostgres(const std::string &driver) { return driver == "postgres"; }
};

} // namespace tessaro::models
