#include "randstringbytesrmndr.h"
#include "ticketregistry.h"

#include <boost/uuid/random_generator.hpp>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <thread>

using namespace tessaro::sessions;
using namespace std::chrono;

namespace {

const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

struct FakeClock
{
    TicketRegistry::Clock::time_point now{};
    std::function<TicketRegistry::Clock::time_point()> function()
    {
        return [this] { return now; };
    }
};

} // namespace

TEST(Tickets, RandomTextsUseEveryLetterEvenly)
{
    EXPECT_EQ(RandStringBytesRmndr(0), "");
    std::array<int, 256> counts{};
    constexpr int draws = 10000;
    for (int i = 0; i < draws; ++i) {
        const std::string text = RandStringBytesRmndr(16);
        ASSERT_EQ(text.size(), 16u);
        for (const unsigned char c : text)
            ++counts[c];
    }
    // 160000 letters: about 2581 each, with a standard deviation of about 50. Reducing bytes
    // modulo 62 without redrawing would give the first eight letters 25 % more.
    const double expected = draws * 16.0 / letters.size();
    int total = 0;
    for (const unsigned char c : letters) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c)));
        EXPECT_NEAR(counts[c], expected, expected * 0.1);
        total += counts[c];
    }
    EXPECT_EQ(total, draws * 16);
}

TEST(Tickets, EachTicketAdmitsOneTakeWithinItsLifetime)
{
    FakeClock clock;
    TicketRegistry tickets(clock.function());
    const auto alice = boost::uuids::random_generator()();
    const auto bob = boost::uuids::random_generator()();

    const std::string first = tickets.grant(alice);
    const std::string second = tickets.grant(alice);
    const std::string bobs = tickets.grant(bob);
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(first.find_first_not_of(letters), std::string::npos);
    EXPECT_NE(first, second);
    EXPECT_EQ(tickets.size(), 3u);

    const auto taken = tickets.take(first);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->user, alice);
    EXPECT_FALSE(tickets.take(first)) << "a used ticket";
    EXPECT_FALSE(tickets.take("")) << "an empty ticket";
    EXPECT_FALSE(tickets.take(second.substr(0, 15))) << "a prefix of a ticket";

    // A failed upgrade gives its ticket back: usable again, with its first expiry.
    tickets.giveBack(first, *taken);
    clock.now += seconds(59) + milliseconds(999);
    ASSERT_TRUE(tickets.take(first));
    tickets.giveBack(first, *taken);
    EXPECT_EQ(tickets.take(bobs)->user, bob);

    clock.now += milliseconds(1);
    EXPECT_FALSE(tickets.take(second)) << "expired at 60 seconds";
    EXPECT_EQ(tickets.size(), 0u) << "expired tickets are purged";
    EXPECT_FALSE(tickets.take(first));
    tickets.giveBack(first, *taken);
    EXPECT_EQ(tickets.size(), 0u) << "an expired ticket is not given back";

    const std::string late = tickets.grant(bob);
    clock.now += seconds(30);
    EXPECT_EQ(tickets.take(late)->user, bob);
}

TEST(Tickets, ConcurrentTakesUseEachTicketOnce)
{
    TicketRegistry tickets;
    const auto user = boost::uuids::random_generator()();
    std::vector<std::string> granted;
    for (int i = 0; i < 2000; ++i)
        granted.push_back(tickets.grant(user));
    EXPECT_EQ(std::set<std::string>(granted.begin(), granted.end()).size(), granted.size());

    std::atomic<int> takes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (const auto &ticket : granted) {
                if (tickets.take(ticket))
                    ++takes;
                tickets.grant(user);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(takes.load(), 2000);
    EXPECT_EQ(tickets.size(), 8000u);
}
