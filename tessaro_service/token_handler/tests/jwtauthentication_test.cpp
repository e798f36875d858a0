#include "jwtauthentication.h"
#include "testtokens.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>

using namespace tessaro::token;
using namespace std::chrono;

namespace {

const std::string key = "test-signing-key";
const std::string userText = "3f2a8c1e-5b6d-4e7f-8a9b-0c1d2e3f4a5b";
const system_clock::time_point now = system_clock::time_point(seconds(1700000000));
const std::string valid = makeToken("{\"sub\":\"" + userText + "\",\"exp\":1700000100}", key);

} // namespace

TEST(JwtAuthentication, AnswersTheAuthorizationHeader)
{
    const std::string missing = "{\"message\":\"Missing auth token\",\"status\":false}\n";
    const std::string split = "{\"message\":\"Invalid/Malformed auth token\",\"status\":false}\n";
    const std::string malformed
        = "{\"message\":\"Malformed authentication token\",\"status\":false}\n";
    const struct
    {
        const char *name;
        std::string header;
        std::string body; // empty: passes
        std::string logLine;
    } cases[] = {
        {"bearer token", "Bearer " + valid, "", "User " + userText},
        {"any scheme word", "Token " + valid, "", "User " + userText},
        {"empty scheme word", " " + valid, "", "User " + userText},
        {"empty header", "", missing, "tokenheader is empty"},
        {"scheme only", "Bearer", split, "splitted length is too long"},
        {"token only", valid, split, "splitted length is too long"},
        {"two blanks", "Bearer  " + valid, split, "splitted length is too long"},
        {"trailing blank", "Bearer " + valid + " ", split, "splitted length is too long"},
        {"tab as separator", "Bearer\t" + valid, split, "splitted length is too long"},
        {"another key", "Bearer " + makeToken("{\"sub\":\"" + userText + "\"}", "other"), malformed,
         "signature is invalid"},
        {"alg none", "Bearer " + makeToken("{\"sub\":\"" + userText + "\"}", key, "none"),
         malformed, "signing method is not allowed"},
        {"expired", "Bearer " + makeToken("{\"sub\":\"" + userText + "\",\"exp\":1699999000}", key),
         malformed, "token is expired"},
        {"no subject", "Bearer " + makeToken("{\"region\":\"eu\"}", key), malformed,
         "UserID is invalid"},
        {"empty token", "Bearer ", malformed, "token contains an invalid number of segments"},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const AuthorizationCheck check = checkAuthorizationHeader(c.header, key, now);
        EXPECT_EQ(check.logLine, c.logLine);
        EXPECT_EQ(check.logLine.find(valid), std::string::npos);
        if (c.body.empty()) {
            EXPECT_TRUE(check.ok);
            EXPECT_EQ(boost::uuids::to_string(check.user), userText);
        } else {
            EXPECT_FALSE(check.ok);
            EXPECT_TRUE(check.user.is_nil());
            EXPECT_EQ(check.status, 401);
            EXPECT_EQ(check.body, c.body);
            EXPECT_EQ(check.body.find("\"message\":\"" + check.message + "\""), 1u);
        }
    }
}

TEST(JwtAuthentication, LetsOptionsAndUpgradesThroughUnchecked)
{
    const struct
    {
        const char *method, *upgrade, *wsKey;
        bool unchecked;
    } cases[] = {
        {"OPTIONS", "", "", true},
        {"GET", "websocket", "dGhlIHNhbXBsZSBub25jZQ==", true},
        {"POST", "websocket", "dGhlIHNhbXBsZSBub25jZQ==", true},
        {"GET", "websocket", "", false},
        {"GET", "WebSocket", "dGhlIHNhbXBsZSBub25jZQ==", false},
        {"GET", "", "dGhlIHNhbXBsZSBub25jZQ==", false},
        {"GET", "", "", false},
        {"options", "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.upgrade + " " + c.wsKey);
        EXPECT_EQ(passesUnchecked(c.method, c.upgrade, c.wsKey), c.unchecked);
    }
}

TEST(JwtAuthentication, ChecksEachMessagesTokenAndUser)
{
    const auto user = boost::uuids::string_generator()(userText);
    const auto otherUser = boost::uuids::string_generator()("9b1c0d2e-3f4a-4b5c-8d6e-7f8091a2b3c4");
    const struct
    {
        const char *name;
        std::string token;
        boost::uuids::uuid connectionUser;
        std::string error; // empty: executed
        bool reasonLogged;
    } cases[] = {
        {"own token", valid, user, "", false},
        {"another user's token", valid, otherUser, "Invalid user", false},
        {"expired token", makeToken("{\"sub\":\"" + userText + "\",\"exp\":1699999000}", key), user,
         "Invalid Access Token", true},
        {"empty auth", "", user, "Invalid Access Token", true},
        {"foreign key", makeToken("{\"sub\":\"" + userText + "\"}", "other"), user,
         "Invalid Access Token", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageCheck check = checkMessageToken(c.token, key, c.connectionUser, now);
        EXPECT_EQ(check.ok, c.error.empty());
        EXPECT_EQ(check.error, c.error);
        EXPECT_EQ(check.status, c.error.empty() ? 0 : 401);
        if (c.reasonLogged) {
            EXPECT_EQ(check.processLogLine.rfind("Malformed authentication token. ", 0), 0u);
        } else {
            EXPECT_TRUE(check.processLogLine.empty());
        }
    }
}
