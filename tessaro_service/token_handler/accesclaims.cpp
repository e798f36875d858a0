#include "accesclaims.h"

#include "uuidtext.h"

#include <limits>

namespace tessaro::token {

namespace {

bool readText(const boost::json::object &payload, const char *name, std::string &out,
              std::string &error)
{
    const auto *value = payload.if_contains(name);
    if (!value || value->is_null())
        return true;
    if (!value->is_string()) {
        error = std::string("token is malformed: claim \"") + name + "\" is not a string";
        return false;
    }
    out = std::string(value->get_string());
    return true;
}

bool readSeconds(const boost::json::object &payload, const char *name,
                 std::optional<std::int64_t> &out, std::string &error)
{
    const auto *value = payload.if_contains(name);
    if (!value || value->is_null())
        return true;
    if (value->is_int64()) {
        out = value->get_int64();
        return true;
    }
    if (value->is_uint64()
        && value->get_uint64()
               <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        out = static_cast<std::int64_t>(value->get_uint64());
        return true;
    }
    error = std::string("token is malformed: claim \"") + name
            + "\" is not a whole number of seconds";
    return false;
}

} // namespace

std::optional<AccesClaims> AccesClaims::fromJson(const boost::json::object &payload,
                                                 std::string &error)
{
    AccesClaims claims;
    std::string sub;
    if (!readText(payload, "sub", sub, error) || !readText(payload, "region", claims.region, error)
        || !readText(payload, "aud", claims.aud, error)
        || !readText(payload, "iss", claims.iss, error)
        || !readText(payload, "jti", claims.jti, error)
        || !readSeconds(payload, "exp", claims.exp, error)
        || !readSeconds(payload, "iat", claims.iat, error)
        || !readSeconds(payload, "nbf", claims.nbf, error))
        return std::nullopt;

    if (const auto *value = payload.if_contains("sub"); value && !value->is_null()) {
        const auto user = parseUuid(sub);
        if (!user) {
            error = "token is malformed: claim \"sub\" is not a UUID";
            return std::nullopt;
        }
        claims.sub = *user;
    }
    return claims;
}

std::string AccesClaims::validate(std::chrono::system_clock::time_point now) const
{
    using std::chrono::seconds;
    using std::chrono::system_clock;
    // Times beyond what the clock can hold are compared as seconds, never converted.
    const auto nowSeconds = std::chrono::duration_cast<seconds>(now.time_since_epoch()).count();
    const bool afterWholeSecond = now > system_clock::time_point(seconds(nowSeconds));

    // now > exp
    if (exp && (nowSeconds > *exp || (nowSeconds == *exp && afterWholeSecond)))
        return "token is expired";
    // now < iat
    if (iat && nowSeconds < *iat)
        return "token used before issued";
    // now < nbf
    if (nbf && nowSeconds < *nbf)
        return "token is not valid yet";
    if (sub.is_nil())
        return "UserID is invalid";
    return {};
}

} // namespace tessaro::token
