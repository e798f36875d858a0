// Many users at once: 200 connections of 200 users, each sending 100 small requests one after
// another, against the cloud server (HTTPS, tickets, per-message token check, per-user logs; the
// session store in memory) and against the same load on local mode's loop.
#include "support/cloudsetup.h"
#include "support/serviceprocess.h"
#include "support/testclient.h"

#include <boost/json.hpp>

#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tessaro::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int connectionCount = 200;
constexpr int requestsPerConnection = 100;
// Each side runs this often; the median round counts.
constexpr int rounds = 3;
const std::string tokenKey = "bench-cloudloop-key";

struct Client {
    std::string user;
    std::string token;
    WsClient ws;
};

struct RunResult {
    double requestsPerSecond = 0;
    long failed = 0;
    long lost = 0;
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

// Every client sends its requests one after another, all clients at once.
RunResult run(std::vector<std::unique_ptr<Client>> &clients)
{
    std::atomic<long> failed{0};
    std::atomic<long> lost{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (auto &client : clients) {
        threads.emplace_back([&, c = client.get()] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 1; i <= requestsPerConnection; ++i) {
                const std::string id = "i_" + std::to_string(i);
                boost::json::object envelope;
                envelope["msg_id"] = id;
                if (!c->token.empty())
                    envelope["auth"] = c->token;
                envelope["json_data"] = "{ __typename }";
                c->ws.sendText(boost::json::serialize(envelope));
                const auto reply = c->ws.receive(std::chrono::seconds(15));
                if (!reply) {
                    lost += requestsPerConnection - i + 1;
                    return;
                }
                boost::json::error_code ec;
                const auto value = boost::json::parse(*reply, ec);
                if (ec || !value.is_object() || value.as_object().if_contains("msg_id") == nullptr
                    || value.at("msg_id") != id.c_str() || value.at("status") != 200)
                    ++failed;
            }
        });
    }
    const auto start = Clock::now();
    go.store(true);
    for (auto &thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double total = double(connectionCount) * requestsPerConnection;
    return {total / seconds, failed.load(), lost.load()};
}

// Connects every user with a new ticket, runs the load and closes the connections.
RunResult cloudRound(unsigned short port)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < connectionCount; ++i) {
        auto client = std::make_unique<Client>();
        client->user = randomUuid();
        client->token = signedAccessToken(client->user, tokenKey);
        const auto answer = boost::json::parse(
            httpsRequest(port, "GET", "/v1/tessaro/ticket", {},
                         {{"Authorization", "Bearer " + client->token}})
                .body);
        const std::string ticket(answer.at("ticket").as_string());
        if (const std::string error = client->ws.connectTls(port, "/v1/tessaro?ticket=" + ticket);
            !error.empty()) {
            std::fprintf(stderr, "cannot connect to the cloud server: %s\n", error.c_str());
            std::exit(1);
        }
        clients.push_back(std::move(client));
    }
    const RunResult result = run(clients);
    for (auto &client : clients)
        client->ws.close();
    return result;
}

// The same load on a new local service (which ends with its first closed connection).
RunResult localRound()
{
    TemporaryDirectory dir;
    ServiceProcess local({"-local"}, dir.path());
    const unsigned short port = local.port();
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < connectionCount; ++i) {
        auto client = std::make_unique<Client>();
        if (const std::string error = client->ws.connect(port); !error.empty()) {
            std::fprintf(stderr, "cannot connect to the local service: %s\n", error.c_str());
            std::exit(1);
        }
        clients.push_back(std::move(client));
    }
    return run(clients);
}

// The round with the median rate; failures and losses of all rounds.
RunResult median(std::vector<RunResult> rounds)
{
    RunResult total;
    for (const RunResult &round : rounds) {
        total.failed += round.failed;
        total.lost += round.lost;
    }
    std::sort(rounds.begin(), rounds.end(), [](const RunResult &a, const RunResult &b) {
        return a.requestsPerSecond < b.requestsPerSecond;
    });
    total.requestsPerSecond = rounds[rounds.size() / 2].requestsPerSecond;
    return total;
}

} // namespace

int main()
{
    TemporaryDirectory dir;
    if (const std::string error = makeSelfSignedCertificate(dir.path()); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::filesystem::create_directory(dir.file("logs"));
    const unsigned short port = freeTcpPort();
    ServiceProcess cloud({}, dir.path(),
                         {{"token_private_key", tokenKey},
                          {"logfile", dir.file("service.log")},
                          {"logdir", dir.file("logs") + "/"},
                          {"cert", dir.file("cert.pem")},
                          {"key", dir.file("key.pem")},
                          {"PORT", std::to_string(port)}});
    if (!waitUntilListening(port, std::chrono::seconds(15))) {
        std::fprintf(stderr, "the cloud server does not listen\n");
        return 1;
    }
    const long startMemory = residentKilobytes(cloud.pid());
    const long startHeap = residentKilobytes(cloud.pid(), "RssAnon");
    std::vector<RunResult> cloudRounds;
    std::vector<RunResult> localRounds;
    for (int round = 0; round < rounds; ++round) {
        cloudRounds.push_back(cloudRound(port));
        localRounds.push_back(localRound());
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long endMemory = residentKilobytes(cloud.pid());
    const long endHeap = residentKilobytes(cloud.pid(), "RssAnon");
    const RunResult ours = median(cloudRounds);
    const RunResult theirs = median(localRounds);

    std::fprintf(stderr,
                 "cloud: %ld failed, %ld lost; resident %ld kB at start, %ld kB after the run "
                 "(anonymous %ld kB, %ld kB)\n"
                 "local: %ld failed, %ld lost\n",
                 ours.failed, ours.lost, startMemory, endMemory, startHeap, endHeap, theirs.failed,
                 theirs.lost);
    std::printf("cloud loop: ours %.0f req/s, local %.0f req/s, ratio %.2f\n",
                ours.requestsPerSecond, theirs.requestsPerSecond,
                ours.requestsPerSecond / theirs.requestsPerSecond);
    const bool clean = ours.failed == 0 && ours.lost == 0 && theirs.failed == 0 && theirs.lost == 0;
    return clean ? 0 : 1;
}
