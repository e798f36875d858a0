// A party of 10 connections on the cloud server (HTTPS, tokens, a stand-in privilege endpoint,
// SQLite project files): one member sends 1,000 mutations one after another, and each is timed
// from sending until all 10 members have read its reply. The same mutations from a connection
// that is alone in its party give the reference.
#include "benchcloudservice.h"
#include "support/cloudsetup.h"
#include "support/testclient.h"

#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tessaro::testing;
using tessaro::bench::BenchCloudService;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int members = 10;
constexpr int mutations = 1000;
constexpr int warmUp = 50;
// Only pings keep a cloud connection alive; every client pings this often.
constexpr int pingEvery = 100;
const std::string tokenKey = "bench-partyfanout-key";

const char *const motifMutation
    = "mutation { motifCreateOrUpdate(id: 0, author: \"bench\", color: \"#ff0000\", "
      "description: \"\", parentMotifId: -1, title: \"fan-out\", x: 1, y: 2) { id title } }";
const char *const typenameMutation = "mutation { __typename }";

struct Client
{
    std::string user;
    std::string token;
    WsClient ws;
    int counter = 0;

    std::string send(const std::string &text)
    {
        const std::string id = "i_" + std::to_string(++counter);
        boost::json::object envelope;
        envelope["msg_id"] = id;
        envelope["auth"] = token;
        envelope["json_data"] = text;
        ws.sendText(boost::json::serialize(envelope));
        return id;
    }

    // The next frame as an envelope; exits the program when none comes.
    boost::json::value next()
    {
        const auto frame = ws.receive(std::chrono::seconds(15));
        if (!frame) {
            std::fprintf(stderr, "a connection lost its frames\n");
            std::exit(1);
        }
        return boost::json::parse(*frame);
    }
};

std::unique_ptr<Client> connect(BenchCloudService &cloud, const std::string &project)
{
    auto client = std::make_unique<Client>();
    client->user = randomUuid();
    client->token = cloud.connect(client->ws, client->user, project, "write");
    return client;
}

// Opens the project; every member of the party so far reads the count push and the reply.
void open(Client &opener, std::vector<Client *> party, const std::string &project)
{
    const std::string id = opener.send("mutation { dbOpen(name: \"bench\", uuid: \"" + project
                                       + "\") { status } }");
    party.push_back(&opener);
    for (Client *member : party) {
        for (;;) {
            const auto frame = member->next();
            if (frame.at("msg_id") == id.c_str())
                break;
        }
    }
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * double(values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

int main()
{
    BenchCloudService cloud(tokenKey);

    const std::string partyProject = randomUuid();
    const std::string loneProject = randomUuid();

    std::vector<std::unique_ptr<Client>> party;
    std::vector<Client *> joined;
    for (int i = 0; i < members; ++i) {
        party.push_back(connect(cloud, partyProject));
        open(*party.back(), joined, partyProject);
        joined.push_back(party.back().get());
    }
    auto lone = connect(cloud, loneProject);
    open(*lone, {}, loneProject);

    // The motif mutation when this service has it, else the smallest successful mutation.
    std::string mutation = motifMutation;
    lone->send(mutation);
    if (lone->next().at("json_data").as_object().contains("errors"))
        mutation = typenameMutation;
    std::fprintf(stderr, "mutation: %s\n", mutation.c_str());

    // The lone connection's reply times.
    std::vector<double> loneTimes;
    for (int i = 0; i < warmUp + mutations; ++i) {
        const auto start = Clock::now();
        lone->send(mutation);
        lone->next();
        if (i >= warmUp)
            loneTimes.push_back(milliseconds(Clock::now() - start));
        if (i % pingEvery == 0)
            lone->ws.ping();
    }

    // The party: member 0 sends; every member reads on a thread of its own and notes when each
    // reply arrived. The next mutation goes out once all have read the last one.
    const int total = warmUp + mutations;
    std::vector<Clock::time_point> sent(total);
    std::vector<std::vector<Clock::time_point>> arrived(members,
                                                        std::vector<Clock::time_point>(total));
    std::atomic<int> readAll{0};
    std::vector<std::thread> readers;
    for (int m = 1; m < members; ++m) {
        readers.emplace_back([&, m] {
            for (int i = 0; i < total; ++i) {
                party[m]->next();
                arrived[m][i] = Clock::now();
                if (i % pingEvery == 0)
                    party[m]->ws.ping();
                ++readAll;
            }
        });
    }
    Client &sender = *party[0];
    for (int i = 0; i < total; ++i) {
        sent[i] = Clock::now();
        sender.send(mutation);
        sender.next();
        arrived[0][i] = Clock::now();
        if (i % pingEvery == 0)
            sender.ws.ping();
        while (readAll.load() < (i + 1) * (members - 1))
            std::this_thread::yield();
    }
    for (auto &reader : readers)
        reader.join();

    std::vector<double> fanOut;
    for (int i = warmUp; i < total; ++i) {
        Clock::time_point last = arrived[0][i];
        for (int m = 1; m < members; ++m)
            last = std::max(last, arrived[m][i]);
        fanOut.push_back(milliseconds(last - sent[i]));
    }

    const double p50 = percentile(fanOut, 0.50);
    const double p95 = percentile(fanOut, 0.95);
    const double loneP50 = percentile(loneTimes, 0.50);
    std::printf("party fan-out: p50 %.3f ms, p95 %.3f ms, lone p50 %.3f ms, ratio %.2f\n", p50, p95,
                loneP50, p50 / loneP50);
    for (auto &client : party)
        client->ws.close();
    lone->ws.close();
    return 0;
}
