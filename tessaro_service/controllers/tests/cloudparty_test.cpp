// Parties through the cloud server as the application and the project-manager service meet it:
// HTTPS, tickets, tokens, the party hook, a stand-in privilege endpoint, and PostgreSQL project
// databases named by UUIDs on the test run's server.
#include "support/cloudsetup.h"
#include "support/privilegeendpoint.h"
#include "support/serviceprocess.h"
#include "support/testclient.h"
#include "testproject.h"
#include "transaction.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;
namespace json = boost::json;
using models::testing::Backend;
using models::testing::TestProject;

const std::string tokenKey = "party-test-key-0123456789";
const std::string hookSecret = "party-hook-secret";

std::string env(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// One user's connection to the cloud server.
class Client
{
public:
    explicit Client(std::string user)
        : m_user(std::move(user))
    {
    }

    const std::string &user() const { return m_user; }
    WsClient &ws() { return m_ws; }

    void send(const std::string &text)
    {
        json::object message;
        message["msg_id"] = "i_" + std::to_string(++m_counter);
        message["auth"] = signedAccessToken(m_user, tokenKey);
        message["json_data"] = text;
        m_ws.sendText(json::serialize(message));
    }

    // The next frame in short form: a push as its json_data ("403 " before a revoke), a reply as
    // its msg_id; "none" when nothing came in time.
    std::string next(std::chrono::milliseconds timeout = 10s)
    {
        const auto frame = m_ws.receive(timeout);
        if (!frame)
            return "none";
        m_last = json::parse(*frame);
        const std::string msgId(m_last.at("msg_id").as_string());
        if (msgId != "i_0")
            return msgId;
        const std::string data = json::serialize(m_last.at("json_data"));
        return m_last.at("status") == 403 ? "403 " + data : data;
    }
    const json::value &last() const { return m_last; }

    // True when no frame is waiting: the reply to a query of our own comes first. (A timed-out
    // read would end the test client's connection.)
    bool quiet()
    {
        send("{ __typename }");
        return next() == "i_" + std::to_string(m_counter);
    }

private:
    std::string m_user;
    WsClient m_ws;
    int m_counter = 0;
    json::value m_last;
};

std::string count(int members)
{
    return "{\"connection_count\":" + std::to_string(members) + "}";
}

class CloudPartyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sessions = std::make_unique<TestProject>(Backend::Postgres);
        m_project = std::make_unique<TestProject>(Backend::Postgres);
        TESSARO_REQUIRE_PROJECT(*m_sessions);
        TESSARO_REQUIRE_PROJECT(*m_project);

        m_port = freeTcpPort();
        const std::string dotEnv = "token_private_key=" + std::string(tokenKey) + "\n"
                                   + "db_type=postgres\n" + "db_host=" + env("TESSARO_TEST_PG_HOST")
                                   + "\n" + "db_port=" + env("TESSARO_TEST_PG_PORT") + "\n"
                                   + "db_user=" + env("TESSARO_TEST_PG_USER") + "\n" + "db_pass=\n"
                                   + "db_sslmode=disable\n"
                                   + "session_db_host=" + env("TESSARO_TEST_PG_HOST") + "\n"
                                   + "session_db_port=" + env("TESSARO_TEST_PG_PORT") + "\n"
                                   + "session_db_user=" + env("TESSARO_TEST_PG_USER") + "\n"
                                   + "session_db_pass=\n" + "session_db_name=" + m_sessions->uuid()
                                   + "\n" + "session_db_sslmode=disable\n"
                                   + "partyhook_secret=" + hookSecret + "\n";
        m_service = startCloudService(m_dir, m_port,
                                      {{"project_privilege_endpoint", m_endpoint.urlTemplate()}},
                                      dotEnv);
        m_ready = true;
    }

    void TearDown() override
    {
        if (HasFailure() && m_service) {
            for (const auto &line : m_service->lines())
                std::cout << "service: " << line << "\n";
            for (const auto &entry : std::filesystem::directory_iterator(m_dir.file("logs")))
                std::cout << entry.path() << "\n" << readFile(entry.path()) << "\n";
        }
        m_service.reset();
    }

    std::unique_ptr<Client> connect(const std::string &right, const std::string &user = randomUuid())
    {
        auto client = std::make_unique<Client>(user);
        m_endpoint.setRight(client->user(), m_project->uuid(), right);
        const std::string token = signedAccessToken(client->user(), tokenKey);
        const HttpResult ticket = httpsRequest(m_port, "GET", "/v1/tessaro/ticket", {},
                                               {{"Authorization", "Bearer " + token}});
        const std::string granted(json::parse(ticket.body).at("ticket").as_string());
        EXPECT_EQ(client->ws().connectTls(m_port, "/v1/tessaro?ticket=" + granted), "");
        return client;
    }

    void open(Client &client)
    {
        client.send("mutation { dbOpen(name: \"p\", uuid: \"" + m_project->uuid()
                    + "\") { status access } }");
    }

    unsigned hook(const std::string &body, const std::string &secret = hookSecret)
    {
        Headers headers{{"Content-Type", "application/json"}};
        if (!secret.empty())
            headers.emplace_back("Authorization", "Bearer " + secret);
        const HttpResult result = httpsRequest(m_port, "POST", "/v1/partyhook", body, headers);
        EXPECT_EQ(result.body, "");
        return result.status;
    }

    // The client's per-user log of today.
    std::string userLog(const Client &client) const
    {
        for (const auto &entry : std::filesystem::directory_iterator(m_dir.file("logs"))) {
            if (entry.path().filename().string().rfind(client.user(), 0) == 0)
                return readFile(entry.path());
        }
        return {};
    }

    std::string privilege(const Client &client, const std::string &right, bool revoke, bool all)
    {
        json::object record{{"user", client.user()},
                            {"project", m_project->uuid()},
                            {"privilege", right},
                            {"revoke", revoke},
                            {"all", all}};
        return json::serialize(record);
    }

    std::unique_ptr<TestProject> m_sessions;
    std::unique_ptr<TestProject> m_project;
    PrivilegeEndpoint m_endpoint;
    TemporaryDirectory m_dir;
    unsigned short m_port = 0;
    std::unique_ptr<ServiceProcess> m_service;
    bool m_ready = false;
};

TEST_F(CloudPartyTest, APartyThroughTheCloudServer)
{
    ASSERT_TRUE(m_ready);
    auto a = connect("owner");
    auto b = connect("write");

    open(*a);
    EXPECT_EQ(a->next(), count(1));
    EXPECT_EQ(a->next(), "i_1");
    EXPECT_EQ(a->last().at("json_data"),
              json::parse(R"({"data":{"dbOpen":{"status":"open","access":"owner"}}})"));

    open(*b);
    EXPECT_EQ(a->next(), count(2));
    EXPECT_EQ(a->next(), "i_1");
    EXPECT_EQ(b->next(), count(2));
    EXPECT_EQ(b->next(), "i_1");

    // b's successful mutation reaches both; its query and a text with a blank before
    // "mutation" only b.
    b->send("mutation { __typename }");
    EXPECT_EQ(b->next(), "i_2");
    EXPECT_EQ(a->next(), "i_2");
    b->send("{ motifMaxId(next: true) }");
    EXPECT_EQ(b->next(), "i_3");
    EXPECT_EQ(b->last().at("json_data"), json::parse(R"({"data":{"motifMaxId":1}})"));
    b->send(" mutation { __typename }");
    EXPECT_EQ(b->next(), "i_4");
    // Both draw from one set of counters.
    a->send("{ motifMaxId(next: true) }");
    EXPECT_EQ(a->next(), "i_2");
    EXPECT_EQ(a->last().at("json_data"), json::parse(R"({"data":{"motifMaxId":2}})"));
    EXPECT_TRUE(a->quiet());

    // The hook: refused without the secret or with a bad UUID, then b becomes a reader.
    EXPECT_EQ(hook(privilege(*b, "read", false, false), ""), 401u);
    EXPECT_EQ(hook(privilege(*b, "read", false, false), "wrong"), 401u);
    EXPECT_EQ(hook(R"({"user":"x","project":"y","privilege":"read"})"), 400u);
    EXPECT_EQ(hook(privilege(*b, "read", false, false)), 200u);
    EXPECT_EQ(b->next(), "{\"access_privilege\":\"read\"}");
    b->send("mutation { motifCreateOrUpdate(id: 0, author: \"a\", color: \"#fff\", "
            "description: \"\", parentMotifId: -1, title: \"t\", x: 0, y: 0) { id } }");
    EXPECT_EQ(b->next(), "i_5");
    EXPECT_EQ(b->last().at("json_data").at("errors").at(0).at("message"),
              "You are not allowed to change this project.");
    EXPECT_TRUE(a->quiet());

    // Revoking every non-owner: b leaves with the 403, a stays alone.
    EXPECT_EQ(hook(privilege(*b, "", true, true)), 200u);
    EXPECT_EQ(a->next(), count(1));
    EXPECT_EQ(b->next(), count(1));
    EXPECT_EQ(b->next(), "403 {\"errors\":[{\"message\":\"Your access to the project has been "
                         "revoked by the project owner.\"}]}");
    // b's connection stays open without a project.
    b->send("{ motifMaxId(next: false) }");
    EXPECT_EQ(b->next(), "i_6");
    EXPECT_EQ(b->last().at("json_data"), json::parse(R"({"data":{"motifMaxId":null}})"));

    // A member whose connection breaks leaves the party.
    auto c = connect("write");
    open(*c);
    EXPECT_EQ(a->next(), count(2));
    EXPECT_EQ(a->next(), "i_1");
    c->ws().drop();
    EXPECT_EQ(a->next(), count(1));
    EXPECT_TRUE(a->quiet());

    // What the party sent a is in a's log: pushes and b's forwarded reply alike.
    const std::string logOfA = userLog(*a);
    EXPECT_NE(logOfA.find("RESPONSE i_0 200 {\"connection_count\":2}"), std::string::npos);
    EXPECT_NE(logOfA.find("RESPONSE i_2 200 {\"data\":{\"__typename\":\"Mutation\"}}"),
              std::string::npos);

    // The hook's calls are in the request dump, its secret nowhere.
    const std::string dump = readFile(m_dir.file("service.log"));
    EXPECT_NE(dump.find("POST /v1/partyhook"), std::string::npos);
    EXPECT_EQ(dump.find(hookSecret), std::string::npos);
    for (const auto &line : m_service->lines())
        EXPECT_EQ(line.find(hookSecret), std::string::npos) << line;
}

// A large body for the party hook is refused before it is read: the service's memory does not
// grow by it.
TEST_F(CloudPartyTest, HookBodyIsBoundedBeforeItIsRead)
{
    ASSERT_TRUE(m_ready);
    const long peakBefore = m_service->statusKilobytes("VmHWM");
    unsigned status = 0;
    try {
        status = httpsRequest(m_port, "POST", "/v1/partyhook", std::string(100 << 20, ' '),
                              {{"Authorization", "Bearer " + hookSecret}})
                     .status;
    } catch (const std::exception &) {
        // The service may close before the whole body is sent.
    }
    EXPECT_TRUE(status == 0 || status == 413u) << status;
    EXPECT_LT(m_service->statusKilobytes("VmHWM") - peakBefore, 16 * 1024);
    EXPECT_EQ(hook(R"({"user":"x","project":"y","privilege":"read"})"), 400u);
}

// A member whose read fails (here: no ping for 20 seconds) is sent the party's last count and the
// 500 envelope before its socket closes, and its log records them.
TEST_F(CloudPartyTest, SlowLastFramesOfAFailedReadAreSent)
{
    ASSERT_TRUE(m_ready);
    auto a = connect("write");
    open(*a);
    EXPECT_EQ(a->next(), count(1));
    EXPECT_EQ(a->next(), "i_1");

    EXPECT_EQ(a->next(25s), count(0));
    EXPECT_EQ(a->next(5s), "");
    EXPECT_EQ(a->last().at("status"), 500);
    EXPECT_EQ(a->last().at("json_data"),
              json::parse(R"({"errors":[{"message":"read deadline exceeded: i/o timeout"}]})"));
    EXPECT_EQ(a->next(5s), "none");

    const std::string log = userLog(*a);
    EXPECT_NE(log.find("RESPONSE i_0 200 {\"connection_count\":0}"), std::string::npos) << log;
    EXPECT_NE(log.find("RESPONSE  500 {\"errors\""), std::string::npos) << log;
}

// One account whose requests hang (its project is locked), reconnecting again and again, leaves
// the others served; a user whose own request hangs stays connected by its pings.
TEST_F(CloudPartyTest, SlowAccountLeavesOthersServed)
{
    ASSERT_TRUE(m_ready);
    auto pinging = connect("write");
    open(*pinging);
    EXPECT_EQ(pinging->next(), count(1));
    EXPECT_EQ(pinging->next(), "i_1");
    auto other = connect("write", randomUuid());

    auto locker = m_project->connect();
    auto lock = std::make_unique<models::Transaction>(*locker);
    locker->exec("LOCK TABLE tbl_motif IN ACCESS EXCLUSIVE MODE");
    const auto locked = std::chrono::steady_clock::now();

    pinging->send("{ motifQueryList { id } }");
    const std::string slowUser = randomUuid();
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 9; ++i) {
        slow.push_back(connect("read", slowUser));
        open(*slow.back());
    }

    // Past the 20-second deadline: the pinging user's pings count while its request waits, and
    // the other user is answered at once all the while.
    while (std::chrono::steady_clock::now() - locked < 22s) {
        pinging->ws().ping();
        other->ws().ping();
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_TRUE(other->quiet());
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
        std::this_thread::sleep_for(2s);
    }
    lock.reset();

    std::string frame;
    for (int i = 0; i < 6 && frame != "i_2" && frame != "none"; ++i)
        frame = pinging->next();
    EXPECT_EQ(frame, "i_2");
    EXPECT_EQ(pinging->last().at("json_data"), json::parse(R"({"data":{"motifQueryList":[]}})"));
}

} // namespace
} // namespace tessaro::testing
