// Round trips of small requests over one local connection, against a bare WebSocket echo server
// built on the same network layer.
#include "httpserver.h"
#include "support/serviceprocess.h"
#include "support/testclient.h"
#include "websocketchannel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace tessaro;
using namespace tessaro::testing;
using Clock = std::chrono::steady_clock;

namespace {

// With 10000 samples the reported figure is the one at index 5000 of the sorted order, the upper
// of the two middle values.
constexpr int requestCount = 10000;

class Echo final : public WebSocketHandler
{
public:
    explicit Echo(std::shared_ptr<WebSocketChannel> channel)
        : m_channel(std::move(channel))
    {
    }
    void onMessage(std::string text) override
    {
        m_channel->send(std::make_shared<const std::string>(std::move(text)));
    }
    void onClosed(const std::string &) override {}

private:
    std::shared_ptr<WebSocketChannel> m_channel;
};

// Needs a connected client. The next frame goes out after the previous reply has arrived, so a
// sample is one full round trip and requests never overlap.
double medianMicroseconds(WsClient &client, const std::string &frame)
{
    std::vector<double> samples;
    samples.reserve(requestCount);
    for (int i = 0; i < requestCount; ++i) {
        const auto start = Clock::now();
        client.sendText(frame);
        if (!client.receive()) {
            std::fprintf(stderr, "no reply to request %d\n", i);
            std::exit(1);
        }
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // Only the middle element has to reach its sorted place, so a partial ordering replaces a full
    // sort.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main()
{
    const std::string frame = R"({"msg_id":"i_1","json_data":"{ __typename }"})";

    TemporaryDirectory dir;
    ServiceProcess service({"-local"}, dir.path());
    WsClient serviceClient;
    // connect answers with a text, and a non-empty one counts as a failure here.
    if (!serviceClient.connect(service.port(), "/", bearer(service.localToken())).empty()) {
        std::fprintf(stderr, "cannot connect to the service\n");
        return 1;
    }
    const double ours = medianMicroseconds(serviceClient, frame);

    HttpServer echoServer(HttpServerOptions{});
    echoServer.listen();
    // The server loop gets its own thread because the main thread acts as the client below.
    std::thread serving([&echoServer] {
        echoServer.run([](const HttpRequest &) {
            HttpResponse response;
            response.webSocketAccept = [](std::shared_ptr<WebSocketChannel> channel) {
                return std::make_shared<Echo>(std::move(channel));
            };
            return response;
        });
    });
    WsClient echoClient;
    echoClient.connect(echoServer.port());
    const double echo = medianMicroseconds(echoClient, frame);
    echoClient.close();
    // stop must come before join: the thread ends when run returns, and a std::thread destroyed
    // while still joinable terminates the program.
    echoServer.stop();
    serving.join();

    // A ratio above 1 means the service is slower than the echo: 60 us against 40 us prints 1.50.
    std::printf("envelope round trip: ours %.1f us, echo %.1f us, ratio %.2f\n", ours, echo,
                ours / echo);
    return 0;
}
