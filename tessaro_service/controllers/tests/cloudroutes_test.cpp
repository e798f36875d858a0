// The cloud routes in-process, with a clock the test moves.
#include "cloudservice.h"
#include "memorysessionstore.h"
#include "support/cloudsetup.h"
#include "support/serviceprocess.h"

#include <gtest/gtest.h>

namespace tessaro::testing {
namespace {

using namespace std::chrono_literals;
using Clock = sessions::TicketRegistry::Clock;

// Splits the target at the first '?': "/v1/tessaro?ticket=abc" gives the path "/v1/tessaro" and
// the query "ticket=abc". Without a '?', find returns npos, so substr takes the whole target as
// the path and the query is left alone.
HttpRequest request(std::string target, std::vector<std::pair<std::string, std::string>> headers)
{
    HttpRequest built;
    built.method = "GET";
    built.target = target;
    const auto question = target.find('?');
    built.path = target.substr(0, question);
    if (question != std::string::npos)
        built.query = target.substr(question + 1);
    built.headers = std::move(headers);
    // Has to follow the move above, because the lookup runs on the built request's own headers.
    built.isWebSocketUpgrade = built.header("Upgrade") == "websocket";
    return built;
}

TEST(CloudRoutesTest, TicketsExpireSixtySecondsAfterTheyAreGranted)
{
    TemporaryDirectory dir;
    Clock::time_point now = Clock::now();
    // The clock lambda holds a reference to now, so adding to now moves the service's time at once
    // and the test never sleeps.
    CloudService service("key", dir.path() + "/",
                         std::make_unique<sessions::MemorySessionStore>([](const std::string &) {}),
                         [&now] { return now; });
    Router router;
    service.addRoutes(router);

    const std::string token = signedAccessToken(randomUuid(), "key");
    const auto grant = [&] {
        const HttpResponse response = router.dispatch(
            request("/v1/tessaro/ticket", {{"Authorization", "Bearer " + token}}));
        // The searched text, quotes and colon included, is 10 characters long, so start lands on
        // the first character of the ticket. The ticket itself is taken as 16 characters.
        const auto start = response.body.find("\"ticket\":\"") + 10;
        return response.body.substr(start, 16);
    };
    const auto upgrade = [&](const std::string &ticket) {
        return router.dispatch(request("/v1/tessaro?ticket=" + ticket,
                                       {{"Host", "127.0.0.1"},
                                        {"Upgrade", "websocket"},
                                        {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}}));
    };

    const std::string young = grant();
    now += 30s;
    const std::string old = grant();
    now += 31s;
    // The first is 61 seconds old now, the second 31.
    const HttpResponse expired = upgrade(young);
    EXPECT_FALSE(expired.webSocketAccept);
    EXPECT_EQ(expired.body, "{\"message\":\"Invalid ticket.\",\"status\":false}\n");
    const HttpResponse accepted = upgrade(old);
    EXPECT_TRUE(accepted.webSocketAccept);

    // A failed upgrade gives the ticket back, with its first expiry.
    accepted.webSocketFailed("websocket: not a handshake");
    const HttpResponse again = upgrade(old);
    // An assertion that stops the test, since the next line calls a callback of this response.
    ASSERT_TRUE(again.webSocketAccept);
    again.webSocketFailed("websocket: not a handshake");
    // The clock is now 91 seconds past the start and this ticket was granted at 30, so it is 61
    // seconds old. Had giving it back renewed its expiry, it would count as 30 seconds old and
    // still be accepted.
    now += 30s;
    EXPECT_FALSE(upgrade(old).webSocketAccept);
}

TEST(CloudRoutesTest, EmptyKeyRefusesEveryToken)
{
    TemporaryDirectory dir;
    CloudService service("", dir.path() + "/",
                         std::make_unique<sessions::MemorySessionStore>([](const std::string &) {}));
    Router router;
    service.addRoutes(router);
    // Anyone could sign with an empty key.
    const HttpResponse response = router.dispatch(
        request("/v1/tessaro/ticket",
                {{"Authorization", "Bearer " + signedAccessToken(randomUuid(), "")}}));
    EXPECT_EQ(response.status, 401u);
    EXPECT_EQ(response.body, "{\"message\":\"Malformed authentication token\",\"status\":false}\n");
}

} // namespace
} // namespace tessaro::testing
