#include "accesclaims.h"
#include "accesstoken.h"
#include "testtokens.h"
#include "uuidtext.h"

#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>

using namespace tessaro::token;
using namespace std::chrono;

namespace {

const std::string key = "test-signing-key";
const std::string userText = "3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b";
const system_clock::time_point now = system_clock::time_point(seconds(1700000000));

std::string claims(const std::string &extra)
{
    return "{\"sub\":\"" + userText + "\",\"region\":\"eu\"" + extra + "}";
}

struct TokenCase
{
    const char *name;
    std::string token;
    std::string key;
    std::string reason; // empty: the token passes
    system_clock::time_point at = now;
};

} // namespace

TEST(AccessToken, ChecksSignatureAlgorithmAndClaims)
{
    const std::string hs256 = "{\"alg\":\"HS256\",\"typ\":\"JWT\"}";
    const std::string valid = makeToken(claims(",\"exp\":1700000100"), key);
    const TokenCase cases[] = {
        {"HS256 with all times",
         makeToken(claims(",\"exp\":1700000100,\"iat\":1699999000,"
                          "\"nbf\":1699999000,\"aud\":\"app\","
                          "\"iss\":\"accounts\",\"jti\":\"j1\""),
                   key),
         key, ""},
        {"HS384", makeToken(claims(""), key, "HS384"), key, ""},
        {"HS512", makeToken(claims(""), key, "HS512"), key, ""},
        {"no time claims at all", makeToken(claims(""), key), key, ""},
        {"null claims count as absent",
         makeToken(claims(",\"exp\":null,\"aud\":null,\"region\":null"), key), key, ""},
        {"largest exp", makeToken(claims(",\"exp\":9223372036854775807"), key), key, ""},
        {"exp exactly now", makeToken(claims(",\"exp\":1700000000"), key), key, ""},
        {"nbf and iat exactly now",
         makeToken(claims(",\"nbf\":1700000000,\"iat\":1700000000"), key), key, ""},
        {"upper-case sub", makeToken("{\"sub\":\"3F2A8C1E-5B6D-4E7F-8A9B-0C1D2E3F4A5B\"}", key),
         key, ""},
        {"sub in braces", makeToken("{\"sub\":\"{" + userText + "}\"}", key), key, ""},

        {"another key", makeToken(claims(""), "other-key"), key, "signature is invalid"},
        {"empty key refuses every token", makeToken(claims(""), ""), "", "no signing key"},
        {"alg none", makeToken(claims(""), key, "none"), key, "signing method is not allowed"},
        {"alg none with an HMAC signature",
         makeToken("{\"alg\":\"none\"}", claims(""), key, "HS256"), key,
         "signing method is not allowed"},
        {"RS256 named, HMAC-signed with the key",
         makeToken("{\"alg\":\"RS256\"}", claims(""), key, "HS256"), key,
         "signing method is not allowed"},
        {"ES256", makeToken("{\"alg\":\"ES256\"}", claims(""), key, "HS256"), key,
         "signing method is not allowed"},
        {"alg in lower case", makeToken("{\"alg\":\"hs256\"}", claims(""), key, "HS256"), key,
         "signing method is not allowed"},
        {"no alg", makeToken("{\"typ\":\"JWT\"}", claims(""), key, "HS256"), key, "malformed"},
        {"HS256 named, HS512 signature", makeToken(hs256, claims(""), key, "HS512"), key,
         "signature is invalid"},
        {"payload swapped after signing",
         valid.substr(0, valid.find('.') + 1) + base64Url(claims(",\"exp\":1800000000"))
             + valid.substr(valid.rfind('.')),
         key, "signature is invalid"},
        {"signature cut short", valid.substr(0, valid.size() - 4), key, "signature is invalid"},
        {"padded signature", valid + "=", key, "malformed"},
        {"two segments", valid.substr(0, valid.rfind('.')), key, "number of segments"},
        {"four segments", valid + ".x", key, "number of segments"},
        {"empty token", "", key, "number of segments"},
        {"header not JSON", base64Url("alg") + valid.substr(valid.find('.')), key, "malformed"},
        {"claims not an object", makeToken("[1,2]", key), key, "malformed"},

        {"expired", makeToken(claims(",\"exp\":1699999999"), key), key, "token is expired"},
        {"expired half a second ago", makeToken(claims(",\"exp\":1700000000"), key), key,
         "token is expired", now + milliseconds(500)},
        {"issued in the future", makeToken(claims(",\"iat\":1700000001"), key), key,
         "token used before issued"},
        {"not yet in force", makeToken(claims(",\"nbf\":1700000001"), key), key,
         "token is not valid yet"},
        {"no sub", makeToken("{\"region\":\"eu\"}", key), key, "UserID is invalid"},
        {"nil sub", makeToken("{\"sub\":\"00000000-0000-0000-0000-000000000000\"}", key), key,
         "UserID is invalid"},
        {"sub no UUID", makeToken("{\"sub\":\"not-a-uuid\"}", key), key, "malformed"},
        {"sub empty", makeToken("{\"sub\":\"\"}", key), key, "malformed"},
        {"sub UUID with a wrong dash",
         makeToken("{\"sub\":\"3f2a8c1e5-b6d-4e7f-8a9b-0c1d2e3f4a5b\"}", key), key, "malformed"},
        {"sub a number", makeToken("{\"sub\":42}", key), key, "malformed"},
        {"exp with a fraction", makeToken(claims(",\"exp\":1700000100.5"), key), key, "malformed"},
        {"exp in exponent form", makeToken(claims(",\"exp\":1.8e9"), key), key, "malformed"},
        {"exp as text", makeToken(claims(",\"exp\":\"1700000100\""), key), key, "malformed"},
        {"exp beyond 64 bits", makeToken(claims(",\"exp\":18446744073709551615"), key), key,
         "malformed"},
        {"aud as a list", makeToken(claims(",\"aud\":[\"app\"]"), key), key, "malformed"},
        {"region as a number", makeToken("{\"sub\":\"" + userText + "\",\"region\":1}", key), key,
         "malformed"},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TokenCheck check = verifyAccessToken(c.token, c.key, c.at);
        if (c.reason.empty()) {
            EXPECT_TRUE(check.valid) << check.reason;
            EXPECT_EQ(boost::uuids::to_string(check.user), userText);
        } else {
            EXPECT_FALSE(check.valid);
            EXPECT_TRUE(check.user.is_nil());
            EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
        }
        if (!c.token.empty()) {
            EXPECT_EQ(check.reason.find(c.token), std::string::npos);
        }
        EXPECT_EQ(check.reason.find(key), std::string::npos);
    }
}

TEST(AccessToken, AccessValidationUsesTheCurrentTime)
{
    const auto in = [](seconds offset) {
        return std::to_string(
            duration_cast<seconds>((system_clock::now() + offset).time_since_epoch()).count());
    };
    EXPECT_TRUE(AccessValidation(makeToken(claims(",\"exp\":" + in(minutes(5))), key), key).valid);
    EXPECT_FALSE(AccessValidation(makeToken(claims(",\"exp\":" + in(-minutes(5))), key), key).valid);
    EXPECT_FALSE(AccessValidation(makeToken(claims(",\"nbf\":" + in(minutes(5))), key), key).valid);
}

TEST(AccessToken, ParsesUuidForms)
{
    const struct
    {
        const char *text;
        bool ok;
    } cases[] = {
        {"3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b", true},
        {"urn:uuid:3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b", true},
        {"{3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b}", true},
        {"3f2a8c1e5b6d4e7f8a9b0c1d2e3f4a5b", true},
        {"3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5", false},
        {"3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5g", false},
        {"3f2a8c1e-5b6d-4e7f-8a9b+0c1d2e3f4a5b", false},
        {"(3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b)", false},
        {" 3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = tessaro::parseUuid(c.text);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(boost::uuids::to_string(*parsed), userText);
        }
    }
}
