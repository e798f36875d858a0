#pragma once

#include <boost/json/object.hpp>
#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::token {

// The claims of an access token. Every claim is optional; "sub" names the user.
struct AccesClaims
{
    boost::uuids::uuid sub{};
    std::string region;
    std::optional<std::int64_t> exp;
    std::optional<std::int64_t> iat;
    std::optional<std::int64_t> nbf;
    std::string aud;
    std::string iss;
    std::string jti;

    // Reads the claims of a token's payload. A claim of the wrong JSON type, a fractional time or
    // a "sub" that is no UUID makes the token malformed: the result is empty and error says why.
    // A claim given as null counts as absent.
    static std::optional<AccesClaims> fromJson(const boost::json::object &payload,
                                               std::string &error);

    // Empty when the claims hold at the time now, else the reason they do not.
    std::string validate(std::chrono::system_clock::time_point now) const;
};

// Parses a UUID in its canonical text form (36 characters, any case), optionally wrapped in
// braces or prefixed with "urn:uuid:", or as 32 hex digits.

} // namespace tessaro::token
