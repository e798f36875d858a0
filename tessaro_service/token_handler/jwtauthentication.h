#pragma once

#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace tessaro::token {

// What the token middleware of the "/v1/tessaro" routes decides for one request: pass it on with
// the token's user, or answer it with status and body (content type "application/json").
struct AuthorizationCheck
{
    bool ok = false;
    boost::uuids::uuid user{};
    int status = 0;      // 401 when refused
    std::string message; // the refusal's "message"
    std::string body;    // {"message":...,"status":false} and a line feed
    std::string logLine; // for the process log; never holds the token
};

// The outcome of the token check of one WebSocket message.
struct MessageCheck
{
    bool ok = false;
    int status = 0;             // 401 when refused
    std::string error;          // "Invalid Access Token" or "Invalid user": reply and user log
    std::string processLogLine; // the reason a token failed, for the process log; may be empty
};

// Requests that the middleware lets through unchecked: the method "OPTIONS", and WebSocket
// upgrades (the "Upgrade" header exactly "websocket" and a "Sec-Websocket-Key" header), which
// authenticate by ticket.
bool passesUnchecked(std::string_view method, std::string_view upgradeHeader,
                     std::string_view secWebsocketKeyHeader);

// Checks the value of the "Authorization" header: two parts separated by one blank, the first
// (the scheme) not examined, the second a token that verifies under key at the time now.
AuthorizationCheck checkAuthorizationHeader(std::string_view header, std::string_view key,
                                            std::chrono::system_clock::time_point now);
AuthorizationCheck JwtAuthentication(std::string_view header, std::string_view key);

// Checks the "auth" token of a WebSocket message against the connection's user.
MessageCheck checkMessageToken(std::string_view token, std::string_view key,
                               const boost::uuids::uuid &connectionUser,
                               std::chrono::system_clock::time_point now);

} // namespace tessaro::token
