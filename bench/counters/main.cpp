// Reserving an id against an empty request, over one local connection with a project open.
#include "support/serviceprocess.h"
#include "support/testclient.h"

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tessaro::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int requestCount = 1000;

// The median time of one round trip, in microseconds; every reply must answer its request.
double medianMicroseconds(WsClient &client, const std::string &query, const char *field)
{
    std::vector<double> samples;
    samples.reserve(requestCount);
    for (int i = 0; i < requestCount; ++i) {
        const auto start = Clock::now();
        const boost::json::value reply = client.request("i_" + std::to_string(i + 1), query);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        const auto *data = reply.is_object() ? reply.at("json_data").as_object().if_contains("data")
                                             : nullptr;
        if (!data || !data->is_object() || !data->as_object().contains(field)
            || data->as_object().at(field).is_null()) {
            std::fprintf(stderr, "request %d failed: %s\n", i,
                         boost::json::serialize(reply).c_str());
            std::exit(1);
        }
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main()
{
    TemporaryDirectory dir;
    ServiceProcess service({"-local"}, dir.path());
    WsClient client;
    if (!client.connect(service.port(), "/", bearer(service.localToken())).empty()) {
        std::fprintf(stderr, "cannot connect to the service\n");
        return 1;
    }
    client.request("i_0", "mutation { dbOpen(name: \"" + dir.file("counters.tpj")
                              + "\", uuid: \"\") { status } }");

    // Alternate the two kinds in blocks so that neither gets a quieter machine.
    double counter = 0;
    double typename_ = 0;
    for (int round = 0; round < 3; ++round) {
        const double c = medianMicroseconds(client, "{ motifMaxId(next: true) }", "motifMaxId");
        const double t = medianMicroseconds(client, "{ __typename }", "__typename");
        counter = round == 0 ? c : std::min(counter, c);
        typename_ = round == 0 ? t : std::min(typename_, t);
    }
    std::printf("counter round trip: ours %.1f us, typename %.1f us, ratio %.2f\n", counter,
                typename_, counter / typename_);
    return 0;
}
