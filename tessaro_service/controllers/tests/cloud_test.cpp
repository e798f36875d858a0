// The cloud server as the application meets it: HTTPS with a certificate made here, tokens
// signed with the test key, and the session store in a database of the test run's PostgreSQL
// server (scripts/with-postgres.sh).
#include "support/cloudsetup.h"
#include "support/serviceprocess.h"
#include "support/testclient.h"
#include "testtokens.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <unistd.h>

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;

const std::string tokenKey = "cloud-test-key-0123456789";

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

bool contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

bool containsIgnoringCase(std::string text, std::string part)
{
    const auto lower = [](std::string &s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    };
    lower(text);
    lower(part);
    return contains(text, part);
}

boost::json::object parseObject(const std::string &text)
{
    boost::json::error_code ec;
    auto value = boost::json::parse(text, ec);
    if (ec || !value.is_object())
        return {};
    return value.as_object();
}

std::string envelope(const std::string &msgId, const std::string &auth,
                     const boost::json::value &jsonData)
{
    boost::json::object message;
    message["msg_id"] = msgId;
    message["auth"] = auth;
    message["json_data"] = jsonData;
    return boost::json::serialize(message);
}

// The first error message of an error envelope's "json_data".
std::string errorMessage(const boost::json::object &reply)
{
    const auto *data = reply.if_contains("json_data");
    if (!data || !data->is_object())
        return {};
    const auto *errors = data->as_object().if_contains("errors");
    if (!errors || !errors->is_array() || errors->as_array().empty())
        return {};
    return boost::json::value_to<std::string>(errors->as_array()[0].at("message"));
}

const Headers upgradeHeaders = {{"Upgrade", "websocket"},
                                {"Connection", "Upgrade"},
                                {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                                {"Sec-WebSocket-Version", "13"}};

// A running cloud server in a folder of its own, with the session store in PostgreSQL or (without
// ".env") in memory.
class CloudServer
{
public:
    // Unreachable: the ".env" names a session store on a port where nothing listens.
    enum class Store { Postgres, Memory, Unreachable };

    explicit CloudServer(Store store, const std::string &database = {},
                         const std::map<std::string, std::string> &settings = {})
    {
        m_port = freeTcpPort();
        std::map<std::string, std::string> environment = settings;
        std::string dotEnv;
        if (store == Store::Postgres) {
            dotEnv = "token_private_key=" + tokenKey + "\n"
                     + "session_db_host=" + env("TESSARO_TEST_PG_HOST") + "\n"
                     + "session_db_port=" + env("TESSARO_TEST_PG_PORT") + "\n" + "session_db_user="
                     + env("TESSARO_TEST_PG_USER") + "\n" + "session_db_pass=\n"
                     + "session_db_name=" + database + "\n" + "session_db_sslmode=disable\n";
        } else if (store == Store::Unreachable) {
            dotEnv = "token_private_key=" + tokenKey + "\n" + "session_db_host=127.0.0.1\n"
                     + "session_db_port=" + std::to_string(freeTcpPort()) + "\n"
                     + "session_db_user=nobody\nsession_db_pass=\nsession_db_name=sessions\n"
                     + "session_db_sslmode=disable\n";
        } else {
            environment.emplace("token_private_key", tokenKey);
        }
        m_process = startCloudService(m_dir, m_port, environment, dotEnv);
    }

    unsigned short port() const { return m_port; }
    ServiceProcess &process() { return *m_process; }
    std::string logFile() const { return m_dir.file("service.log"); }
    std::string userLog(const std::string &user) const
    {
        std::string date(16, '\0');
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        date.resize(std::strftime(date.data(), date.size(), "%Y-%m-%d", &local));
        return m_dir.file("logs") + "/" + user + "-" + date;
    }

    HttpResult ticketRequest(const std::string &authorization, const std::string &method = "GET")
    {
        Headers headers;
        if (!authorization.empty())
            headers.emplace_back("Authorization", authorization);
        return httpsRequest(m_port, method, "/v1/tessaro/ticket", {}, headers);
    }

    std::string ticketFor(const std::string &user)
    {
        const auto answer = parseObject(
            ticketRequest("Bearer " + signedAccessToken(user, tokenKey)).body);
        const auto *ticket = answer.if_contains("ticket");
        return ticket && ticket->is_string() ? std::string(ticket->as_string()) : std::string();
    }

    // Connects as the user with a new ticket; returns the error text.
    std::string connect(WsClient &client, const std::string &user, const Headers &headers = {})
    {
        const std::string ticket = ticketFor(user);
        if (ticket.empty())
            return "no ticket";
        return client.connectTls(m_port, "/v1/tessaro?ticket=" + ticket, headers);
    }

private:
    TemporaryDirectory m_dir;
    unsigned short m_port = 0;
    std::unique_ptr<ServiceProcess> m_process;
};

// Sends one request with the token and returns the reply envelope.
boost::json::object exchange(WsClient &client, const std::string &msgId, const std::string &auth,
                             const boost::json::value &jsonData = "{ __typename }")
{
    client.sendText(envelope(msgId, auth, jsonData));
    const auto reply = client.receive(10s);
    return reply ? parseObject(*reply) : boost::json::object();
}

std::int64_t status(const boost::json::object &reply)
{
    const auto *value = reply.if_contains("status");
    return value && value->is_int64() ? value->as_int64() : -1;
}

std::string msgId(const boost::json::object &reply)
{
    const auto *value = reply.if_contains("msg_id");
    return value && value->is_string() ? std::string(value->as_string()) : "<none>";
}

// A database of its own on the test server for the session store, dropped at the end.
class CloudServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (env("TESSARO_TEST_PG_HOST").empty() || env("TESSARO_TEST_PG_PORT").empty()
            || env("TESSARO_TEST_PG_USER").empty()) {
            if (env("TESSARO_TEST_PG_OPTIONAL") == "1")
                GTEST_SKIP() << "no PostgreSQL server given";
            FAIL() << "The cloud tests need TESSARO_TEST_PG_HOST, TESSARO_TEST_PG_PORT and "
                      "TESSARO_TEST_PG_USER (run them through scripts/with-postgres.sh), or "
                      "TESSARO_TEST_PG_OPTIONAL=1 to skip them";
        }
        m_database = "tessaro_cloud_test_" + std::to_string(::getpid()) + "_"
                     + std::to_string(std::random_device()());
        admin("CREATE DATABASE " + m_database);
        m_created = true;
    }

    void TearDown() override
    {
        m_server.reset();
        if (m_created)
            admin("DROP DATABASE IF EXISTS " + m_database + " WITH (FORCE)");
    }

    CloudServer &startServer(CloudServer::Store store = CloudServer::Store::Postgres,
                             const std::map<std::string, std::string> &settings = {})
    {
        m_server = std::make_unique<CloudServer>(store, m_database, settings);
        return *m_server;
    }

    std::vector<std::string> sessionRows(const std::string &user)
    {
        pqxx::connection connection(connectionString(m_database));
        pqxx::work work(connection);
        std::vector<std::string> rows;
        for (const auto &row :
             work.exec_params("SELECT id::text FROM sessions WHERE user_uuid = $1::uuid", user))
            rows.push_back(row[0].c_str());
        return rows;
    }

    template<typename Condition>
    static bool eventually(Condition &&condition, std::chrono::milliseconds timeout = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    std::unique_ptr<CloudServer> m_server;

private:
    static std::string connectionString(const std::string &database)
    {
        return "host=" + env("TESSARO_TEST_PG_HOST") + " port=" + env("TESSARO_TEST_PG_PORT")
               + " user=" + env("TESSARO_TEST_PG_USER") + " dbname=" + database;
    }

    void admin(const std::string &statement)
    {
        pqxx::connection connection(connectionString("postgres"));
        pqxx::nontransaction work(connection);
        work.exec(statement);
    }

    std::string m_database;
    bool m_created = false;
};

TEST(CloudStartupTest, WithoutLogFileEndsWithExitCodeOne)
{
    TemporaryDirectory dir;
    ServiceProcess service({}, dir.path(),
                           {{"logfile", ""}, {"PORT", std::to_string(freeTcpPort())}});
    EXPECT_EQ(service.waitForExit(10s), 1);
    const auto lines = service.lines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string &line) {
        return contains(line, "Tessaro service is running on port");
    }));
    const std::string error = service.standardError();
    EXPECT_TRUE(contains(error, "error opening file: ")) << error;
    // The entry carries the log's date and time prefix: "YYYY/MM/DD hh:mm:ss ".
    ASSERT_GE(error.size(), 20u);
    EXPECT_EQ(error[4], '/');
    EXPECT_EQ(error[13], ':');
}

TEST_F(CloudServiceTest, TicketRequestsNeedAValidToken)
{
    CloudServer &server = startServer();
    const std::string user = randomUuid();
    const std::string valid = signedAccessToken(user, tokenKey);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();

    struct Case
    {
        const char *name;
        std::string authorization;
        const char *message;
    };
    const Case cases[] = {
        {"no token", "", "Missing auth token"},
        {"two blanks", "Bearer  " + valid, "Invalid/Malformed auth token"},
        {"no scheme", valid, "Invalid/Malformed auth token"},
        {"another key", "Bearer " + signedAccessToken(user, "another key"),
         "Malformed authentication token"},
        {"alg none", "Bearer " + makeToken("{\"sub\":\"" + user + "\"}", tokenKey, "none"),
         "Malformed authentication token"},
        {"expired", "Bearer " + signedAccessToken(user, tokenKey, -10s),
         "Malformed authentication token"},
        {"no subject", "Bearer " + makeToken("{\"exp\":" + std::to_string(now + 60) + "}", tokenKey),
         "Malformed authentication token"},
        {"nil subject",
         "Bearer " + makeToken("{\"sub\":\"00000000-0000-0000-0000-000000000000\"}", tokenKey),
         "Malformed authentication token"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const HttpResult result = server.ticketRequest(test.authorization);
        EXPECT_EQ(result.status, 401u);
        EXPECT_EQ(result.header("Content-Type"), "application/json");
        EXPECT_EQ(result.body,
                  std::string("{\"message\":\"") + test.message + "\",\"status\":false}\n");
    }

    // Any scheme word passes; each grant is a new 16-letter ticket.
    std::vector<std::string> tickets;
    for (const std::string scheme : {"Bearer", "Token"}) {
        const HttpResult result = server.ticketRequest(scheme + " " + valid);
        ASSERT_EQ(result.status, 200u);
        const auto answer = parseObject(result.body);
        EXPECT_EQ(answer.at("message"), "One time ticket granted.");
        EXPECT_EQ(answer.at("status"), true);
        const std::string ticket(answer.at("ticket").as_string());
        EXPECT_EQ(ticket.size(), 16u);
        EXPECT_TRUE(std::all_of(ticket.begin(), ticket.end(),
                                [](unsigned char c) { return std::isalnum(c); }));
        EXPECT_EQ(result.body, "{\"message\":\"One time ticket granted.\",\"status\":true,"
                               "\"ticket\":\""
                                   + ticket + "\"}\n");
        tickets.push_back(ticket);
    }
    EXPECT_NE(tickets[0], tickets[1]);

    EXPECT_EQ(server.ticketRequest("Bearer " + valid, "POST").status, 405u);
}

TEST_F(CloudServiceTest, WebSocketRouteWantsAnUnusedTicket)
{
    CloudServer &server = startServer();
    const std::string user = randomUuid();

    const auto refusal = [&](const std::string &target, const Headers &headers = upgradeHeaders) {
        const HttpResult result = httpsRequest(server.port(), "GET", target, {}, headers);
        EXPECT_EQ(result.status, 200u);
        return parseObject(result.body);
    };
    EXPECT_EQ(refusal("/v1/tessaro").at("message"), "Malformed ticket.");
    EXPECT_EQ(refusal("/v1/tessaro?ticket=").at("message"), "Invalid ticket.");
    EXPECT_EQ(refusal("/v1/tessaro?ticket=abcdefghijklmnop").at("message"), "Invalid ticket.");
    // A request that is no upgrade needs a token like every other of the group.
    EXPECT_EQ(httpsRequest(server.port(), "GET", "/v1/tessaro").status, 401u);

    // A page of another site is refused, and the ticket stays good for the application.
    const std::string ticket = server.ticketFor(user);
    WsClient fromPage;
    EXPECT_TRUE(contains(fromPage.connectTls(server.port(), "/v1/tessaro?ticket=" + ticket,
                                             {{"Origin", "https://elsewhere.example"}}),
                         "403"));
    WsClient first;
    ASSERT_EQ(first.connectTls(server.port(), "/v1/tessaro?ticket=" + ticket), "");
    // Used once, never again.
    WsClient second;
    EXPECT_NE(second.connectTls(server.port(), "/v1/tessaro?ticket=" + ticket), "");
    EXPECT_EQ(refusal("/v1/tessaro?ticket=" + ticket).at("message"), "Invalid ticket.");
    // The same origin is welcome.
    WsClient sameSite;
    EXPECT_EQ(server.connect(sameSite, randomUuid(),
                             {{"Origin", "https://127.0.0.1:" + std::to_string(server.port())}}),
              "");
}

TEST_F(CloudServiceTest, EveryMessageIsCheckedAndRefusalsKeepTheConnection)
{
    CloudServer &server = startServer();
    const std::string user = randomUuid();
    WsClient client;
    ASSERT_EQ(server.connect(client, user), "");
    const std::string valid = signedAccessToken(user, tokenKey);

    struct Case
    {
        const char *name;
        std::string frame;
        std::int64_t status;
        const char *error;
        const char *msgId;
    };
    const Case cases[] = {
        {"another key", envelope("i_1", signedAccessToken(user, "another key"), "{ __typename }"),
         401, "Invalid Access Token", "i_1"},
        {"expired", envelope("i_2", signedAccessToken(user, tokenKey, -5s), "{ __typename }"), 401,
         "Invalid Access Token", "i_2"},
        {"no token", envelope("i_3", "", "{ __typename }"), 401, "Invalid Access Token", "i_3"},
        {"another user",
         envelope("i_4", signedAccessToken(randomUuid(), tokenKey), "{ __typename }"), 401,
         "Invalid user", "i_4"},
        {"json_data a number", envelope("i_5", valid, 42), 400, "Unable to unmarshal message",
         "i_5"},
        {"not JSON", "not json", 400, "Unable to unmarshal message", ""},
        {"valid", envelope("i_7", valid, "{ __typename }"), 200, nullptr, "i_7"},
        {"valid after refusals", envelope("i_8", valid, "{ __typename }"), 200, nullptr, "i_8"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        client.sendText(test.frame);
        const auto text = client.receive(10s);
        ASSERT_TRUE(text.has_value());
        const auto reply = parseObject(*text);
        EXPECT_EQ(msgId(reply), test.msgId);
        EXPECT_EQ(status(reply), test.status);
        if (test.error) {
            EXPECT_EQ(errorMessage(reply), test.error);
        }
        EXPECT_FALSE(reply.contains("auth"));
    }
    client.close();

    // The user's log holds the connection's story.
    const std::string userLog = server.userLog(user);
    ASSERT_TRUE(eventually([&] { return contains(readFile(userLog), "CLOSING EVERYTHING"); }));
    const std::string log = readFile(userLog);
    for (const char *entry : {"upgrading", "REQUEST i_1 ", "Invalid Access Token", "Invalid user",
                              "RESPONSE i_7 200 ", "Closing connection", "CLOSING CONNECTION"})
        EXPECT_TRUE(contains(log, entry)) << entry;
}

TEST_F(CloudServiceTest, NewConnectionTakesOverTheUsersOlderOne)
{
    for (const auto store : {CloudServer::Store::Postgres, CloudServer::Store::Memory}) {
        const bool postgres = store == CloudServer::Store::Postgres;
        SCOPED_TRACE(postgres ? "PostgreSQL store" : "store in memory");
        CloudServer &server = startServer(store);
        const std::string user = randomUuid();
        const std::string token = signedAccessToken(user, tokenKey);
        const std::string other = randomUuid();

        WsClient first;
        ASSERT_EQ(server.connect(first, user), "");
        EXPECT_EQ(status(exchange(first, "i_1", token)), 200);
        WsClient bystander;
        ASSERT_EQ(server.connect(bystander, other), "");
        std::vector<std::string> before;
        if (postgres) {
            before = sessionRows(user);
            ASSERT_EQ(before.size(), 1u);
        }

        WsClient second;
        ASSERT_EQ(server.connect(second, user), "");
        if (postgres) {
            // The older row went before the new connection was upgraded.
            const auto after = sessionRows(user);
            ASSERT_EQ(after.size(), 1u);
            EXPECT_NE(after[0], before[0]);
        }
        EXPECT_FALSE(first.receive(10s).has_value());
        EXPECT_EQ(first.closeCode(), 4000);
        EXPECT_EQ(first.closeReason(), "Closing due to opening a new connection.");
        EXPECT_TRUE(
            server.process()
                .waitForLine([](const std::string &line) { return line == "published message"; },
                             5s));

        // The new connection and other users' go on.
        EXPECT_EQ(status(exchange(second, "i_1", token)), 200);
        EXPECT_EQ(status(exchange(bystander, "i_1", signedAccessToken(other, tokenKey))), 200);
        second.close();
        if (postgres) {
            EXPECT_TRUE(eventually([&] { return sessionRows(user).empty(); }));
        }
        EXPECT_TRUE(contains(readFile(server.userLog(user)), "closing due to another connection"));
    }
}

TEST_F(CloudServiceTest, TakeoverWithinTheProcessWorksWhileTheSessionStoreIsDown)
{
    CloudServer &server = startServer(CloudServer::Store::Unreachable);
    const std::string user = randomUuid();
    const std::string token = signedAccessToken(user, tokenKey);

    WsClient first;
    ASSERT_EQ(server.connect(first, user), "");
    EXPECT_EQ(status(exchange(first, "i_1", token)), 200);
    WsClient second;
    ASSERT_EQ(server.connect(second, user), "");
    EXPECT_FALSE(first.receive(10s).has_value());
    EXPECT_EQ(first.closeCode(), 4000);
    EXPECT_EQ(first.closeReason(), "Closing due to opening a new connection.");
    EXPECT_EQ(status(exchange(second, "i_1", token)), 200);
    second.close();
    // The store is still asked, and its failure still said.
    EXPECT_TRUE(server.process().waitForLine(
        [](const std::string &line) { return line.rfind("session store: ", 0) == 0; }, 5s));
}

TEST_F(CloudServiceTest, UserLogThatCannotBeOpenedEndsOnlyThatConnection)
{
    CloudServer &server = startServer(CloudServer::Store::Postgres,
                                      {{"logdir", "/nonexistent-folder/"}});
    const std::string user = randomUuid();
    WsClient client;
    ASSERT_EQ(server.connect(client, user), "");
    EXPECT_FALSE(client.receive(5s).has_value());
    EXPECT_FALSE(client.isOpen());
    EXPECT_TRUE(contains(readFile(server.logFile()),
                         "error opening file: open /nonexistent-folder/" + user + "-"));
    // The service goes on.
    EXPECT_FALSE(server.process().waitForExit(100ms).has_value());
    EXPECT_FALSE(server.ticketFor(user).empty());
    EXPECT_TRUE(sessionRows(user).empty());
}

TEST_F(CloudServiceTest, CredentialsAreNeverLogged)
{
    CloudServer &server = startServer();
    const std::string user = randomUuid();
    const std::string token = signedAccessToken(user, tokenKey);
    const std::string ticket = server.ticketFor(user);
    ASSERT_FALSE(ticket.empty());
    WsClient client;
    // The parameter's name may come percent-encoded; the dump knows it all the same.
    ASSERT_EQ(client.connectTls(server.port(), "/v1/tessaro?x=1&tick%65t=" + ticket), "");
    EXPECT_EQ(status(exchange(client, "i_1", token)), 200);
    EXPECT_EQ(status(exchange(client, "i_2", signedAccessToken(user, "another key"))), 401);
    // A refused header is not logged either.
    server.ticketRequest("Bearer  " + token);
    client.close();
    ASSERT_TRUE(
        eventually([&] { return contains(readFile(server.userLog(user)), "CLOSING EVERYTHING"); }));

    const std::string processLog = readFile(server.logFile());
    EXPECT_TRUE(contains(processLog, "GET /v1/tessaro/ticket HTTP/1.1"));
    EXPECT_TRUE(contains(processLog, "GET /v1/tessaro?x=1&tick%65t= HTTP/1.1"));
    EXPECT_TRUE(contains(processLog, "User " + user));
    EXPECT_FALSE(containsIgnoringCase(processLog, "Authorization"));
    std::string output;
    for (const auto &line : server.process().lines())
        output += line + "\n";
    for (const std::string &log : {processLog, output, readFile(server.userLog(user))}) {
        EXPECT_FALSE(contains(log, ticket));
        EXPECT_FALSE(contains(log, token));
        // Not even the signature part of a token.
        EXPECT_FALSE(contains(log, token.substr(token.rfind('.') + 1)));
        EXPECT_FALSE(contains(log, tokenKey));
    }
}

TEST_F(CloudServiceTest, PingDeadlineDropsAConnectionThatOnlySendsRequests)
{
    CloudServer &server = startServer();
    const std::string quietUser = randomUuid();
    const std::string pingingUser = randomUuid();
    const std::string quietToken = signedAccessToken(quietUser, tokenKey);
    WsClient quiet;
    WsClient pinging;
    ASSERT_EQ(server.connect(pinging, pingingUser), "");
    ASSERT_EQ(server.connect(quiet, quietUser), "");
    const auto start = std::chrono::steady_clock::now();

    // Requests every second do not move the deadline; pings do.
    int sent = 0;
    while (quiet.isOpen() && std::chrono::steady_clock::now() - start < 30s) {
        pinging.ping();
        const auto reply = exchange(quiet, "i_" + std::to_string(++sent), quietToken);
        if (!reply.empty()) {
            EXPECT_EQ(status(reply), 200);
        }
        std::this_thread::sleep_until(start + sent * 1s);
    }
    const auto lasted = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(quiet.isOpen());
    EXPECT_GE(lasted, 19s);
    EXPECT_LE(lasted, 23s);

    EXPECT_EQ(status(exchange(pinging, "i_1", signedAccessToken(pingingUser, tokenKey))), 200);
}

} // namespace
} // namespace tessaro::testing
