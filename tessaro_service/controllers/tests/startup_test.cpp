/*
 * Starts the service with different arguments, environments and ".env" files and checks what it
 * prints, how it exits and which requests it lets in. Each test, or each case of a table, has its
 * own temporary directory and process, so no output or file is carried over. Printed lines are
 * used in two ways: waitForLine() waits for output still to come, while lines() is read for what
 * has been printed so far. Requests are then sent to the announced port, with or without the
 * token.
 */
#include "support/serviceprocess.h"
#include "support/testclient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;

// With a start position of 0, rfind can match only at the beginning. An empty prefix matches any
// text, which the help cases below depend on.
bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.rfind(prefix, 0) == 0;
}

TEST(StartupTest, AnnouncesThePortUntilTheFirstConnection)
{
    TemporaryDirectory dir;
    ServiceProcess service({"-local"}, dir.path());
    const unsigned short port = service.port();
    ASSERT_NE(port, 0);

    // Without a ".env" the load error and the key warning come before the port line.
    const auto lines = service.lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find(".env"), std::string::npos);
    EXPECT_EQ(lines[1], "token_private_key MUST BE PRESENT");
    EXPECT_EQ(lines[2], "Port: " + std::to_string(port));

    // The blank at the end tells the repeated announcements from the first line, which stops after
    // the number. It also keeps a port such as 5000 from matching 50001.
    const std::string repeated = "Port: " + std::to_string(port) + " ";
    ASSERT_TRUE(
        service.waitForLine([&](const std::string &line) { return startsWith(line, repeated); },
                            3s));

    WsClient client;
    ASSERT_EQ(client.connect(port, "/", bearer(service.localToken())), "");
    ASSERT_TRUE(
        service.waitForLine([](const std::string &line) { return line == "upgrading"; }, 5s));
    // At most one tick may still fall before the flag was seen, then none.
    std::this_thread::sleep_for(4500ms);
    // Read again after the pause, because the earlier list is a copy that does not grow. Counting
    // starts at "upgrading", so announcements from before the connection do not matter.
    const auto after = service.lines();
    const auto upgrading = std::find(after.begin(), after.end(), "upgrading");
    EXPECT_LE(std::count_if(upgrading, after.end(),
                            [&](const std::string &line) { return startsWith(line, repeated); }),
              1);
}

TEST(StartupTest, EnvironmentWinsOverDotEnv)
{
    struct Case
    {
        const char *name;
        const char *dotEnv;
        std::map<std::string, std::string> environment;
        bool warns;
    };
    // A variable that is set but empty still hides the value from ".env", so the warning appears.
    // In the last case the file holds only a comment: it loads without an error, and the key comes
    // from the environment alone.
    const Case cases[] = {
        {"key from .env", "token_private_key=secret\n", {}, false},
        {"key set empty in the environment",
         "token_private_key=secret\n",
         {{"token_private_key", ""}},
         true},
        {"key only in the environment", "# nothing\n", {{"token_private_key", "x"}}, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TemporaryDirectory dir;
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the service starts and reads it.
        std::ofstream(dir.file(".env")) << test.dotEnv;
        ServiceProcess service({"-local"}, dir.path(), test.environment);
        ASSERT_NE(service.port(), 0);
        const auto lines = service.lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "token_private_key MUST BE PRESENT"),
                  test.warns ? 1 : 0);
        // The file exists in each case, so the load error that names ".env" must not appear.
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string &line) {
            return line.find(".env") != std::string::npos;
        }));
    }
}

TEST(StartupTest, CommandLineErrorsEndWithExitCodeTwo)
{
    struct Case
    {
        std::vector<std::string> arguments;
        const char *error;
    };
    // Asking for help ends with code 2 as well, but prints only the usage text. Its expected error
    // is therefore empty, and the usage checks below do the work.
    const Case cases[] = {
        {{"-remote"}, "flag provided but not defined: -remote\n"},
        {{"-local=maybe"}, "invalid boolean value \"maybe\" for -local: parse error\n"},
        {{"-h"}, ""},
        {{"--help"}, ""},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.arguments.front());
        TemporaryDirectory dir;
        ServiceProcess service(test.arguments, dir.path());
        // Waiting for the exit comes first, so that standard error is complete when it is read. A
        // service still running after ten seconds gives an empty result, which does not equal 2.
        EXPECT_EQ(service.waitForExit(10s), 2);
        const std::string error = service.standardError();
        EXPECT_TRUE(startsWith(error, test.error)) << error;
        EXPECT_NE(error.find("Usage of "), std::string::npos);
        EXPECT_NE(error.find(
                      "  -local\n    \tUse this flag to indicate the local use of the server\n"),
                  std::string::npos);
    }
}

TEST(StartupTest, LocalRoutesAndRefusedRequests)
{
    TemporaryDirectory dir;
    ServiceProcess service({"--local=true"}, dir.path());
    const unsigned short port = service.port();
    ASSERT_NE(port, 0);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string token = service.localToken();

    struct Case
    {
        const char *name;
        const char *method;
        const char *target;
        Headers headers;
        unsigned status;
        // Null means the body is not compared, while an empty string requires an empty body.
        const char *body;
    };
    // The cases show the order of the checks. An unknown path without the token gives 401 and not
    // 404, so the token is checked before the route. The 405 for "localhost" shows that the
    // request got past the host check, which answers 403 to a foreign name even with the right
    // token.
    const Case cases[] = {
        {"unknown path", "GET", "/v2", bearer(token), 404, "404 page not found\n"},
        {"wrong method", "PUT", "/v1/projects/json", bearer(token), 405, ""},
        {"plain request at the socket route", "GET", "/", bearer(token), 400, nullptr},
        {"a web page's request", "GET", "/v1/projects/json",
         bearer(token, {{"Origin", "http://example.org"}}), 403, nullptr},
        {"a foreign host name", "GET", "/v1/projects/json",
         bearer(token, {{"Host", "example.org:" + std::to_string(port)}}), 403, nullptr},
        {"localhost is local", "PUT", "/v1/projects/json",
         bearer(token, {{"Host", "localhost:" + std::to_string(port)}}), 405, ""},
        {"unknown path without the token", "GET", "/v2", {}, 401, "401 unauthorized\n"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const HttpResult result = httpRequest(port, test.method, test.target, {}, test.headers);
        EXPECT_EQ(result.status, test.status);
        if (test.body) {
            EXPECT_EQ(result.body, test.body);
        }
    }

    // A browser page cannot open the socket either, and none of this ended the service.
    WsClient browser;
    EXPECT_NE(browser.connect(port, "/", bearer(token, {{"Origin", "http://example.org"}})), "");
    // An empty result means that the process had not ended within the 200 milliseconds.
    EXPECT_FALSE(service.waitForExit(200ms).has_value());
}

// What a web page or another account on the machine can send without the application's token: a
// plain GET (an image load or navigation carries no Origin header) must not create a file.
TEST(StartupTest, LocalServiceServesOnlyItsOwnApplication)
{
    TemporaryDirectory dir;
    // Started by hand: the service makes a token and says it once, after the first port line.
    ServiceProcess service({"-local"}, dir.path(), {{"TESSARO_LOCAL_TOKEN", ""}});
    const unsigned short port = service.port();
    ASSERT_NE(port, 0);
    const auto tokenLine
        = service.waitForLine([](const std::string &line) { return startsWith(line, "Token: "); },
                              5s);
    ASSERT_TRUE(tokenLine);
    // Skips the seven characters of "Token: ". What remains must be 64 lowercase hexadecimal
    // digits.
    const std::string token = tokenLine->substr(7);
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    const auto lines = service.lines();
    // An exact comparison finds the first announcement only, since the repeated ones have more
    // text after the number.
    const auto portLine = std::find(lines.begin(), lines.end(), "Port: " + std::to_string(port));
    ASSERT_NE(portLine, lines.end());
    EXPECT_EQ(*std::next(portLine), *tokenLine);

    const std::string file = dir.file("planted.tpj");
    const std::string target = "/v1/projects/json?name=" + file;
    struct Case
    {
        const char *name;
        Headers headers;
    };
    // A token one character short or one too long must fail like a wrong one, so a comparison of
    // prefixes would not pass. The right token is also refused without a scheme or under a scheme
    // other than bearer.
    const Case refused[] = {
        {"no Authorization header", {}},
        {"another token", bearer(std::string(64, '0'))},
        {"the token cut short", bearer(token.substr(0, 63))},
        {"the token with more after it", bearer(token + "0")},
        {"another scheme", {{"Authorization", "Basic " + token}}},
        {"the bare token", {{"Authorization", token}}},
        {"an empty bearer", {{"Authorization", "Bearer "}}},
    };
    for (const Case &test : refused) {
        SCOPED_TRACE(test.name);
        // Both methods are tried with the same headers. The POST carries a complete document, the
        // kind of request that creates the file once it is accepted, so the check after the loop
        // would notice if one had been carried out before the refusal.
        for (const char *method : {"GET", "POST"}) {
            const std::string body = std::string(method) == "POST"
                                         ? R"({"name":")" + file + R"(","project_json":{}})"
                                         : std::string();
            const HttpResult result = httpRequest(port, method, target, body, test.headers);
            EXPECT_EQ(result.status, 401u);
            EXPECT_EQ(result.body, "401 unauthorized\n");
        }
        WsClient socket;
        EXPECT_NE(socket.connect(port, "/", test.headers), "");
    }
    EXPECT_FALSE(std::filesystem::exists(file));

    // The application's token opens both doors; the scheme's letter case does not matter.
    HttpResult result = httpRequest(port, "POST", target,
                                    R"({"name":")" + file + R"(","project_json":{}})",
                                    {{"Authorization", "bearer " + token}});
    EXPECT_EQ(result.status, 200u);
    // The same POST with the token does create the file, which gives the earlier check for its
    // absence its meaning.
    EXPECT_TRUE(std::filesystem::exists(file));
    WsClient client;
    ASSERT_EQ(client.connect(port, "/", bearer(token)), "");
    EXPECT_EQ(client.request("i_1", "{ __typename }").at("status"), 200);

    // The token is never shown again.
    const auto all = service.lines();
    // Counted over all output after the refused and the accepted requests, so a line that repeated
    // the token from a request header would raise the count above the one "Token: " line.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [&](const std::string &line) {
                                return line.find(token) != std::string::npos;
                            }),
              1);
}

} // namespace
} // namespace tessaro::testing
