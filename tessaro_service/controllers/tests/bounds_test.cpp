#include "support/serviceprocess.h"
#include "support/testclient.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;
namespace json = boost::json;

// User and system CPU time of the process so far.
std::chrono::milliseconds cpuTime(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skipped;
    for (int i = 3; i < 14; ++i)
        fields >> skipped;
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return std::chrono::milliseconds((user + system) * 1000 / sysconf(_SC_CLK_TCK));
}

std::string envelope(const std::string &msgId, const std::string &query)
{
    json::object message;
    message["msg_id"] = msgId;
    message["json_data"] = query;
    return json::serialize(message);
}

// The schema's whole description, under as many aliases as asked: a large reply from a small
// request.
std::string introspection(int copies)
{
    std::string query = "{";
    for (int i = 0; i < copies; ++i)
        query += " a" + std::to_string(i)
                 + ": __schema { types { name description fields { name description args { name "
                   "description type { name kind ofType { name kind } } } type { name kind "
                   "ofType { name kind ofType { name } } } } } }";
    return query + " }";
}

class BoundsTest : public ::testing::Test
{
protected:
    void start(std::map<std::string, std::string> environment = {},
               const std::string &program = "tessaro-service")
    {
        m_service = std::make_unique<ServiceProcess>(std::vector<std::string>{"-local"},
                                                     m_dir.path(), std::move(environment), program);
        m_port = m_service->port();
        ASSERT_NE(m_port, 0);
        ASSERT_EQ(m_client.connect(m_port, "/", bearer(m_service->localToken())), "");
    }

    json::value run(const std::string &query)
    {
        const json::value reply = m_client.request("i_" + std::to_string(++m_counter), query);
        EXPECT_EQ(reply.at("status"), 200);
        return reply.at("json_data");
    }

    TemporaryDirectory m_dir;
    std::unique_ptr<ServiceProcess> m_service;
    unsigned short m_port = 0;
    WsClient m_client;
    int m_counter = 0;
};

// A local client may take its time reading a large reply: the service neither drops it nor ends.
TEST_F(BoundsTest, LargeReplyWaitsForASlowLocalReader)
{
    start();
    const size_t single = json::serialize(run(introspection(1))).size();
    const int copies = int((size_t(36) << 20) / single) + 1;

    m_client.sendText(envelope("big", introspection(copies)));
    std::this_thread::sleep_for(11s);
    const auto reply = m_client.receive(20s);
    ASSERT_TRUE(reply);
    EXPECT_GT(reply->size(), size_t(36) << 20);
    const json::value decoded = json::parse(*reply);
    EXPECT_EQ(decoded.at("msg_id"), "big");
    EXPECT_EQ(decoded.at("status"), 200);
    EXPECT_FALSE(m_service->waitForExit(0ms));
}

// After one large frame the connection gives its read buffer back; a frame's JSON may not take
// more memory than a few times its size.
TEST_F(BoundsTest, LargeFramesAreBoundedAndLeaveNoBufferBehind)
{
    start();
    run("{ __typename }");
    const long before = m_service->statusKilobytes("VmRSS");

    m_client.sendText(envelope("large", std::string(40 << 20, ' ') + "{ __typename }"));
    const auto reply = m_client.receive(60s);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("Document is too large"), std::string::npos);
    run("{ __typename }");
    const long after = m_service->statusKilobytes("VmRSS");
    EXPECT_LT(after - before, 20 * 1024)
        << "resident before " << before << " kB, after " << after << " kB";

    // Forty MiB of tiny values would take over 600 MiB as a JSON document: the envelope is
    // refused.
    const long peakBefore = m_service->statusKilobytes("VmHWM");
    std::string values(size_t(40) << 20, ',');
    for (size_t i = 0; i < values.size(); i += 2)
        values[i] = '0';
    m_client.sendText(R"({"msg_id":"many","x":[)" + values + "0]}");
    const auto refused = m_client.receive(60s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(json::parse(*refused).at("status"), 400);
    EXPECT_LT(m_service->statusKilobytes("VmHWM") - peakBefore, 400 * 1024);
}

// Out of file descriptors, the service waits for some instead of trying to accept at full speed,
// and serves again once they are back.
TEST_F(BoundsTest, OutOfDescriptorsAcceptingBacksOff)
{
    start();
    const rlimit low{48, 48};
    ASSERT_EQ(prlimit(m_service->pid(), RLIMIT_NOFILE, &low, nullptr), 0);

    std::vector<int> sockets;
    for (int i = 0; i < 80; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        sockets.push_back(fd);
    }
    std::this_thread::sleep_for(300ms);
    const auto spentBefore = cpuTime(m_service->pid());
    std::this_thread::sleep_for(1500ms);
    const auto spent = cpuTime(m_service->pid()) - spentBefore;
    EXPECT_LT(spent, 300ms);

    for (const int fd : sockets)
        close(fd);
    std::this_thread::sleep_for(500ms);
    EXPECT_NE(httpRequest(m_port, "GET", "/nothing").status, 0u);
    EXPECT_EQ(run("{ __typename }"), json::parse(R"({"data":{"__typename":"Query"}})"));
}

// Past a bound a request answers the bound's error; an interrupted write keeps nothing.
TEST_F(BoundsTest, RequestsAreBoundedInTimeReplySizeAndParseMemory)
{
    // Every stored motif costs seconds of work.
    start({{"request_timeout_seconds", "1"},
           {"reply_limit_bytes", "1048576"},
           {"TESSARO_TEST_SLOW_INSERT", "tbl_motif"}},
          "tessaro-service-testhooks");
    const std::string file = m_dir.file("slow.tpj");
    const std::string open = "mutation { dbOpen(name: \"" + file + "\", uuid: \"\") { status } }";
    ASSERT_EQ(run(open).at("data").at("dbOpen").at("status"), "open");

    const auto started = std::chrono::steady_clock::now();
    json::value result = run("mutation { motifCreateOrUpdate(id: 0, author: \"a\", color: \"#fff\", "
                             "description: \"\", parentMotifId: -1, title: \"t\", x: 0, y: 0) "
                             "{ id } }");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(result,
              json::parse(R"({"data":null,"errors":[{"message":)"
                          R"("The request was stopped: it ran longer than the limit of 1 s.",)"
                          R"("locations":null}]})"));
    run("mutation { dbClose { status } }");
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from tbl_motif", -1, &count, nullptr);
        ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(count, 0), 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
    }
    // The whole-project routes run under the same bound.
    const HttpResult posted = httpRequest(m_port, "POST", "/v1/projects/json",
                                          R"({"name":")" + m_dir.file("posted.tpj")
                                              + R"(","project_json":{"motifs":[{"id":1}]}})",
                                          bearer(m_service->localToken()));
    EXPECT_EQ(json::parse(posted.body),
              json::parse(R"({"message":"The request was stopped: it ran longer than the )"
                          R"(limit of 1 s.","status":false})"));

    result = run(introspection(40));
    EXPECT_EQ(result,
              json::parse(
                  R"({"data":null,"errors":[{"message":)"
                  R"("The request was stopped: its reply is larger than the limit of 1 MiB.",)"
                  R"("locations":null}]})"));
    EXPECT_EQ(run("{ __typename }"), json::parse(R"({"data":{"__typename":"Query"}})"));

    // Ten MiB of tiny input objects would take gigabytes as a syntax tree.
    std::string objects = "{ motifQueryList(title: [";
    while (objects.size() < (size_t(10) << 20))
        objects += "{a:1}";
    result = run(objects + "]) { id } }");
    ASSERT_EQ(result.at("errors").as_array().size(), 1u);
    EXPECT_EQ(result.at("errors").at(0).at("message"),
              "Syntax Error: Document needs more than 256 MiB to parse.");
    EXPECT_LT(m_service->statusKilobytes("VmHWM"), 1024 * 1024);
}

} // namespace
} // namespace tessaro::testing
