// Many users at once: 200 connections of 200 users, each opening a project and then sending 100
// small queries on it one after another, against the cloud server (HTTPS, tickets, per-message
// token check, per-user logs, a stand-in privilege endpoint, SQLite project files; the session
// store in memory) and against the same load on local mode's loop.
#include "benchcloudservice.h"
#include "support/cloudsetup.h"
#include "support/serviceprocess.h"
#include "support/testclient.h"

#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tessaro::testing;
using tessaro::bench::BenchCloudService;
using Clock = std::chrono::steady_clock;
namespace json = boost::json;

namespace {

constexpr int connectionCount = 200;
constexpr int requestsPerConnection = 100;
// Each side runs this often; the median round counts.
constexpr int rounds = 3;
// The project every user opens holds this many motifs; each query reads them all.
constexpr int motifCount = 10;
const std::string tokenKey = "bench-cloudloop-key";
const char *const query = "{ motifQueryList { id title } }";

[[noreturn]] void fail(const std::string &text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::exit(1);
}

struct Client
{
    std::string token; // empty on the local service
    std::string openText;
    WsClient ws;

    void send(const std::string &id, const std::string &text)
    {
        json::object envelope;
        envelope["msg_id"] = id;
        if (!token.empty())
            envelope["auth"] = token;
        envelope["json_data"] = text;
        ws.sendText(json::serialize(envelope));
    }
};

struct RunResult
{
    double requestsPerSecond = 0;
    double openSeconds = 0;
    long failed = 0;
    long lost = 0;
    // Frames of other members (count pushes, the replies to their opens) read before the load.
    long partyFrames = 0;
    // Frames that were no reply of the connection's own during the load.
    long stray = 0;
    // The first failed reply, as it came.
    std::string firstFailure;
};

// Lets waiting threads go all at once.
class Gate
{
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Counts arrivals; the waiter learns when all have come.
class Arrivals
{
public:
    void arrive()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }
    void waitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// "VmRSS" (everything resident, code pages included) or "RssAnon" (heap and stacks), in kB.
long residentKilobytes(pid_t pid, const std::string &field = "VmRSS")
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

std::string openText(const std::string &name, const std::string &uuid)
{
    return "mutation { dbOpen(name: " + json::serialize(json::value(name)) + ", uuid: \"" + uuid
           + "\") { status } }";
}

// The reply envelope with the given id; other frames are skipped and counted. Nothing when the
// connection ended or went quiet.
std::optional<json::value> replyTo(Client &client, const std::string &id, long &skipped)
{
    for (;;) {
        const auto frame = client.ws.receive(std::chrono::seconds(15));
        if (!frame)
            return std::nullopt;
        json::error_code ec;
        json::value value = json::parse(*frame, ec);
        if (!ec && value.is_object()) {
            const json::value *msgId = value.as_object().if_contains("msg_id");
            if (msgId != nullptr && *msgId == id.c_str())
                return value;
        }
        ++skipped;
    }
}

std::string shown(const std::optional<json::value> &reply)
{
    return reply ? json::serialize(*reply) : std::string("no reply");
}

// True for a reply of status 200 whose data has no errors and passes the check.
template<class Check>
bool succeeded(const json::value &reply, Check check)
{
    if (reply.at("status") != 200)
        return false;
    const json::value *data = reply.as_object().if_contains("json_data");
    if (data == nullptr || !data->is_object() || data->as_object().contains("errors"))
        return false;
    const json::value *result = data->as_object().if_contains("data");
    return result != nullptr && result->is_object() && check(result->as_object());
}

bool opened(const json::object &data)
{
    const json::value *handle = data.if_contains("dbOpen");
    return handle != nullptr && handle->is_object() && handle->at("status") == "open";
}

bool listed(const json::object &data)
{
    const json::value *motifs = data.if_contains("motifQueryList");
    return motifs != nullptr && motifs->is_array() && motifs->as_array().size() == motifCount;
}

// Every client opens its project; once all have, each reads what its party sent it up to the
// reply of a query of its own, and then all send their queries one after another at once. The
// rate counts these queries only.
RunResult run(std::vector<std::unique_ptr<Client>> &clients)
{
    std::atomic<long> failed{0};
    std::atomic<long> lost{0};
    std::atomic<long> partyFrames{0};
    std::atomic<long> stray{0};
    std::mutex failureMutex;
    std::string firstFailure;
    const auto noteFailure = [&](const std::optional<json::value> &reply) {
        ++failed;
        std::lock_guard lock(failureMutex);
        if (firstFailure.empty())
            firstFailure = shown(reply);
    };
    Arrivals opens;
    Arrivals ready;
    Gate openGate;
    Gate syncGate;
    Gate loadGate;
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < clients.size(); ++n) {
        threads.emplace_back([&, n, c = clients[n].get()] {
            // A client that could not open its project takes no part in the load.
            bool usable = true;
            openGate.wait();
            long skipped = 0;
            // Ids are unique across clients: the reply to a successful open goes to the whole
            // party.
            const std::string openId = "open_" + std::to_string(n);
            c->send(openId, c->openText);
            const auto openReply = replyTo(*c, openId, skipped);
            if (!openReply || !succeeded(*openReply, opened)) {
                noteFailure(openReply);
                usable = false;
            }
            c->ws.ping();
            opens.arrive();
            syncGate.wait();
            if (usable) {
                c->send("sync", "{ __typename }");
                if (!replyTo(*c, "sync", skipped))
                    usable = false;
            }
            partyFrames += skipped;
            ready.arrive();
            loadGate.wait();
            if (!usable) {
                lost += requestsPerConnection;
                return;
            }
            long others = 0;
            for (int i = 1; i <= requestsPerConnection; ++i) {
                const std::string id = "i_" + std::to_string(i);
                c->send(id, query);
                const auto reply = replyTo(*c, id, others);
                if (!reply) {
                    lost += requestsPerConnection - i + 1;
                    break;
                }
                if (!succeeded(*reply, listed))
                    noteFailure(reply);
            }
            stray += others;
        });
    }
    const auto openStart = Clock::now();
    openGate.open();
    opens.waitFor(connectionCount);
    const double openSeconds = std::chrono::duration<double>(Clock::now() - openStart).count();
    syncGate.open();
    ready.waitFor(connectionCount);
    const auto start = Clock::now();
    loadGate.open();
    for (auto &thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double total = double(connectionCount) * requestsPerConnection;
    return {total / seconds,    openSeconds,  failed.load(), lost.load(),
            partyFrames.load(), stray.load(), firstFailure};
}

// Opens the project as its owner and adds the motifs; checks that a query lists them all.
void seed(Client &client)
{
    long skipped = 0;
    client.send("seed_open", client.openText);
    auto reply = replyTo(client, "seed_open", skipped);
    if (!reply || !succeeded(*reply, opened))
        fail("cannot open the project to fill it: " + shown(reply));
    for (int i = 1; i <= motifCount; ++i) {
        const std::string id = "seed_" + std::to_string(i);
        const std::string mutation
            = "mutation { motifCreateOrUpdate(id: 0, author: \"bench\", color: \"#ff0000\", "
              "description: \"\", parentMotifId: -1, title: \"motif "
              + std::to_string(i) + "\", x: " + std::to_string(10 * i) + ", y: 20) { id } }";
        client.send(id, mutation);
        reply = replyTo(client, id, skipped);
        if (!reply || !succeeded(*reply, [](const json::object &) { return true; }))
            fail("cannot add a motif: " + shown(reply));
    }
    client.send("seed_list", query);
    reply = replyTo(client, "seed_list", skipped);
    if (!reply || !succeeded(*reply, listed))
        fail("the filled project does not list its motifs: " + shown(reply));
}

struct CloudSide
{
    BenchCloudService &service;
    std::string project;
};

// A user with a right on the project, connected with a new ticket.
std::unique_ptr<Client> cloudClient(const CloudSide &cloud, const std::string &right)
{
    auto client = std::make_unique<Client>();
    client->token = cloud.service.connect(client->ws, randomUuid(), cloud.project, right);
    client->openText = openText("bench", cloud.project);
    return client;
}

// Connects every user with a new ticket (every other one an owner, the rest writers), runs the
// load and closes the connections.
RunResult cloudRound(const CloudSide &cloud)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < connectionCount; ++i)
        clients.push_back(cloudClient(cloud, i % 2 == 0 ? "owner" : "write"));
    const RunResult result = run(clients);
    for (auto &client : clients)
        client->ws.close();
    return result;
}

// The same load on a new local service (which ends with its first closed connection).
RunResult localRound(const std::string &projectFile)
{
    TemporaryDirectory dir;
    ServiceProcess local({"-local"}, dir.path());
    const unsigned short port = local.port();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < connectionCount; ++i) {
        auto client = std::make_unique<Client>();
        client->openText = openText(projectFile, "");
        if (const std::string error = client->ws.connect(port, "/", bearer(local.localToken()));
            !error.empty())
            fail("cannot connect to the local service: " + error);
        clients.push_back(std::move(client));
    }
    return run(clients);
}

// Fills the local project file through a local service of its own, which ends when the
// connection closes.
void seedLocal(const TemporaryDirectory &dir, const std::string &projectFile)
{
    ServiceProcess local({"-local"}, dir.path());
    Client client;
    client.openText = openText(projectFile, "");
    if (const std::string error = client.ws.connect(local.port(), "/", bearer(local.localToken()));
        !error.empty())
        fail("cannot connect to the local service: " + error);
    seed(client);
    client.ws.close();
    if (!local.waitForExit(std::chrono::seconds(10)))
        fail("the local service that filled the project does not end");
}

// The round with the median rate; failures, losses and frames of all rounds.
RunResult median(std::vector<RunResult> rounds)
{
    RunResult total;
    for (const RunResult &round : rounds) {
        total.failed += round.failed;
        total.lost += round.lost;
        total.partyFrames += round.partyFrames;
        total.stray += round.stray;
        if (total.firstFailure.empty())
            total.firstFailure = round.firstFailure;
    }
    std::sort(rounds.begin(), rounds.end(), [](const RunResult &a, const RunResult &b) {
        return a.requestsPerSecond < b.requestsPerSecond;
    });
    total.requestsPerSecond = rounds[rounds.size() / 2].requestsPerSecond;
    total.openSeconds = rounds[rounds.size() / 2].openSeconds;
    return total;
}

} // namespace

int main()
{
    BenchCloudService service(tokenKey);
    ServiceProcess &cloud = service.process();
    const PrivilegeEndpoint &endpoint = service.endpoint();

    // One project for all users on each side, filled before the rounds.
    const CloudSide cloudSide{service, randomUuid()};
    {
        auto owner = cloudClient(cloudSide, "owner");
        seed(*owner);
        owner->ws.close();
    }
    TemporaryDirectory localDir;
    const std::string projectFile = localDir.file("bench.tpj");
    seedLocal(localDir, projectFile);

    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long startMemory = residentKilobytes(cloud.pid());
    const long startHeap = residentKilobytes(cloud.pid(), "RssAnon");
    const int endpointStart = endpoint.requestCount();
    std::vector<RunResult> cloudRounds;
    std::vector<RunResult> localRounds;
    for (int round = 0; round < rounds; ++round) {
        cloudRounds.push_back(cloudRound(cloudSide));
        localRounds.push_back(localRound(projectFile));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long endMemory = residentKilobytes(cloud.pid());
    const long endHeap = residentKilobytes(cloud.pid(), "RssAnon");
    const RunResult ours = median(cloudRounds);
    const RunResult theirs = median(localRounds);

    std::fprintf(stderr,
                 "load: each connection opens the project (dbOpen), then sends %d x "
                 "\"%s\" on it; the rate counts these queries, not the opens\n"
                 "cloud: all %d users in one party on one SQLite project of %d motifs, every "
                 "other user an owner, the rest writers; %d privilege questions in %d rounds\n"
                 "local: all connections open one project file of %d motifs\n",
                 requestsPerConnection, query, connectionCount, motifCount,
                 endpoint.requestCount() - endpointStart, rounds, motifCount);
    std::fprintf(stderr,
                 "cloud: %ld failed, %ld lost, %ld stray frames during the load (%ld party frames "
                 "before it); opens took %.2f s; resident %ld kB at start, %ld kB after the run "
                 "(anonymous %ld kB, %ld kB)\n"
                 "local: %ld failed, %ld lost, %ld stray frames; opens took %.2f s\n",
                 ours.failed, ours.lost, ours.stray, ours.partyFrames, ours.openSeconds,
                 startMemory, endMemory, startHeap, endHeap, theirs.failed, theirs.lost,
                 theirs.stray, theirs.openSeconds);
    if (!ours.firstFailure.empty())
        std::fprintf(stderr, "cloud: first failed reply: %s\n", ours.firstFailure.c_str());
    if (!theirs.firstFailure.empty())
        std::fprintf(stderr, "local: first failed reply: %s\n", theirs.firstFailure.c_str());
    std::printf("cloud loop: ours %.0f req/s, local %.0f req/s, ratio %.2f\n",
                ours.requestsPerSecond, theirs.requestsPerSecond,
                ours.requestsPerSecond / theirs.requestsPerSecond);
    const bool clean = ours.failed == 0 && ours.lost == 0 && theirs.failed == 0 && theirs.lost == 0;
    return clean ? 0 : 1;
}
