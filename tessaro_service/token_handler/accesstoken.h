#pragma once

#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace tessaro::token {

// The outcome of checking one access token.
struct TokenCheck
{
    bool valid = false;
    boost::uuids::uuid user{}; // the "sub" claim when valid, else the nil UUID
    std::string reason;        // why the token failed; never holds the token or the key
};

// Checks a compact JSON Web Token signed with HS256, HS384 or HS512 under key (raw bytes) and the
// claims of AccesClaims at the time now. Any other algorithm, "none" included, fails, and so does
// every token when the key is empty.
TokenCheck verifyAccessToken(std::string_view token, std::string_view key,
                             std::chrono::system_clock::time_point now);

// The token check of every WebSocket message: verifyAccessToken at the current time.
TokenCheck AccessValidation(std::string_view token, std::string_view key);

} // namespace tessaro::token
