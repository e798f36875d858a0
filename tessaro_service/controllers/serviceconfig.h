#pragma once

#include "databasesettings.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace tessaro {

// Every setting of the service, read from the environment once at start-up, after ".env" has
// been loaded.
struct ServiceConfig
{
    bool dotEnvLoaded = false;
    std::string tokenKey;

    // Project databases: "postgres" selects PostgreSQL, anything else SQLite files.
    std::string dbDriver = "sqlite";
    std::string dbUser;
    std::string dbPassword;
    std::string dbHost;
    std::string dbPort;
    std::string dbSslMode;

    // URL template of the privilege endpoint ("${project_uuid}", "${user_uuid}").
    std::string privilegeEndpoint;
    // The shared secret with which the project-manager service calls the party hook
    // ("Authorization: Bearer <secret>"). Empty: every call is refused. Never printed.
    std::string partyhookSecret;

    // Local mode: the token that every request must carry ("Authorization: Bearer <token>"),
    // given by the application that starts the service. Empty: a random one is made. Never
    // logged.
    std::string localToken;

    // Session store; only set up when ".env" loaded.
    bool hasSessionStore = false;
    std::string sessionDbUser;
    std::string sessionDbPassword;
    std::string sessionDbHost;
    std::string sessionDbPort;
    std::string sessionDbName;
    std::string sessionDbSslMode;

    // Bounds of one GraphQL request: its running time and the size of its reply.
    std::chrono::seconds requestTimeout{30};
    std::size_t replyLimit = std::size_t(256) << 20;

    // Cloud mode: the process log file (standard error when empty), the folder of the per-user
    // logs, the TLS certificate and its private key, and the port as given ("8000" when unset).
    std::string logFile;
    std::string logDir;
    std::string certificateFile;
    std::string privateKeyFile;
    std::string port = "8000";

    bool usesPostgres() const { return dbDriver == "postgres"; }
    models::DatabaseSettings databaseSettings() const
    {
        models::DatabaseSettings settings{dbDriver, dbUser, dbPassword, dbHost, dbPort, dbSslMode};
        settings.statementTimeout = requestTimeout;
        return settings;
    }
};

// Loads ".env" from the working directory (the real environment wins) and reads the settings,
// printing the load error and the missing-key warning on standard output.
ServiceConfig loadServiceConfig();

} // namespace tessaro
