#include "jwtauthentication.h"

#include "accesstoken.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace tessaro::token {

namespace {

AuthorizationCheck refuse(std::string message, std::string logLine)
{
    AuthorizationCheck check;
    check.status = 401;
    boost::json::object body;
    body["message"] = message;
    body["status"] = false;
    check.body = boost::json::serialize(body) + "\n";
    check.message = std::move(message);
    check.logLine = std::move(logLine);
    return check;
}

} // namespace

bool passesUnchecked(std::string_view method, std::string_view upgradeHeader,
                     std::string_view secWebsocketKeyHeader)
{
    return method == "OPTIONS" || (upgradeHeader == "websocket" && !secWebsocketKeyHeader.empty());
}

AuthorizationCheck checkAuthorizationHeader(std::string_view header, std::string_view key,
                                            std::chrono::system_clock::time_point now)
{
    if (header.empty())
        return refuse("Missing auth token", "tokenheader is empty");

    const auto blank = header.find(' ');
    if (blank == std::string_view::npos || header.find(' ', blank + 1) != std::string_view::npos)
        return refuse("Invalid/Malformed auth token", "splitted length is too long");

    const auto token = verifyAccessToken(header.substr(blank + 1), key, now);
    if (!token.valid)
        return refuse("Malformed authentication token", token.reason);

    AuthorizationCheck check;
    check.ok = true;
    check.user = token.user;
    check.logLine = "User " + boost::uuids::to_string(token.user);
    return check;
}

AuthorizationCheck JwtAuthentication(std::string_view header, std::string_view key)
{
    return checkAuthorizationHeader(header, key, std::chrono::system_clock::now());
}

MessageCheck checkMessageToken(std::string_view token, std::string_view key,
                               const boost::uuids::uuid &connectionUser,
                               std::chrono::system_clock::time_point now)
{
    MessageCheck check;
    const auto result = verifyAccessToken(token, key, now);
    if (!result.valid) {
        check.status = 401;
        check.error = "Invalid Access Token";
        check.processLogLine = "Malformed authentication token. " + result.reason;
        return check;
    }
    if (result.user != connectionUser) {
        check.status = 401;
        check.error = "Invalid user";
        return check;
    }
    check.ok = true;
    return check;
}

} // namespace tessaro::token
