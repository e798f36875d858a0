#include "serviceconfig.h"

#include "console.h"
#include "dotenv.h"

#include <optional>
#include <utility>

namespace tessaro {

namespace {

// A setting given as a whole number above zero; anything else keeps the default.
std::optional<unsigned long long> positiveNumber(const std::string &text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos
        || text.size() > 15)
        return std::nullopt;
    const unsigned long long value = std::stoull(text);
    if (value == 0)
        return std::nullopt;
    return value;
}

} // namespace

ServiceConfig loadServiceConfig()
{
    ServiceConfig config;

    // One load decides for every step: each further attempt would give the same outcome.
    const auto loadError = loadDotEnv();
    config.dotEnvLoaded = !loadError;
    if (loadError)
        console::printLine(*loadError);

    config.tokenKey = environmentValue("token_private_key");
    if (config.tokenKey.empty())
        console::printLine("token_private_key MUST BE PRESENT");

    if (config.dotEnvLoaded) {
        config.dbDriver = environmentValue("db_type");
        if (config.dbDriver != "sqlite") {
            config.dbUser = environmentValue("db_user");
            config.dbPassword = environmentValue("db_pass");
            config.dbHost = environmentValue("db_host");
            config.dbPort = environmentValue("db_port");
            config.dbSslMode = environmentValue("db_sslmode");
        }
    }

    config.privilegeEndpoint = environmentValue("project_privilege_endpoint");
    config.partyhookSecret = environmentValue("partyhook_secret");
    config.localToken = environmentValue("TESSARO_LOCAL_TOKEN");
    if (const auto seconds = positiveNumber(environmentValue("request_timeout_seconds")))
        config.requestTimeout = std::chrono::seconds(*seconds);
    if (const auto bytes = positiveNumber(environmentValue("reply_limit_bytes")))
        config.replyLimit = static_cast<std::size_t>(*bytes);

    if (config.dotEnvLoaded) {
        config.hasSessionStore = true;
        config.sessionDbUser = environmentValue("session_db_user");
        config.sessionDbPassword = environmentValue("session_db_pass");
        config.sessionDbHost = environmentValue("session_db_host");
        config.sessionDbPort = environmentValue("session_db_port");
        config.sessionDbName = environmentValue("session_db_name");
        config.sessionDbSslMode = environmentValue("session_db_sslmode");
    }

    config.logFile = environmentValue("logfile");
    config.logDir = environmentValue("logdir");
    config.certificateFile = environmentValue("cert");
    config.privateKeyFile = environmentValue("key");
    if (std::string port = environmentValue("PORT"); !port.empty())
        config.port = std::move(port);
    return config;
}

} // namespace tessaro
