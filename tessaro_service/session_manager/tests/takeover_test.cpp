#include "memorysessionstore.h"
#include "sessionregistry.h"
#include "takeoversignal.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace tessaro::sessions;
using Outcome = TakeoverSignal::Outcome;

TEST(Takeover, SignalEndsOnceAndKeepsItsOutcome)
{
    const struct
    {
        const char *name;
        std::vector<char> steps; // 't' take-over, 'c' close
        Outcome outcome;
    } cases[] = {
        {"take-over", {'t'}, Outcome::TakeOver},
        {"closed", {'c'}, Outcome::Closed},
        {"take-over, then closed", {'t', 'c'}, Outcome::TakeOver},
        {"closed, then take-over", {'c', 't'}, Outcome::Closed},
        {"take-over twice", {'t', 't'}, Outcome::TakeOver},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TakeoverSignal signal;
        EXPECT_EQ(signal.outcome(), Outcome::Pending);
        int handlerCalls = 0;
        signal.onEnded([&](Outcome outcome) {
            ++handlerCalls;
            EXPECT_EQ(outcome, c.outcome);
        });
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const bool ended = c.steps[i] == 't' ? signal.takeOver() : signal.close();
            EXPECT_EQ(ended, i == 0);
        }
        // Given before anyone waits: kept for the waiter and for a late handler.
        EXPECT_EQ(signal.wait(), c.outcome);
        EXPECT_EQ(handlerCalls, 1);
        Outcome late = Outcome::Pending;
        signal.onEnded([&](Outcome outcome) { late = outcome; });
        EXPECT_EQ(late, c.outcome);
    }
}

TEST(Takeover, SignalWakesAWaitingWatcher)
{
    TakeoverSignal signal;
    auto watcher = std::async(std::launch::async, [&] { return signal.wait(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(watcher.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    signal.takeOver();
    ASSERT_EQ(watcher.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(watcher.get(), Outcome::TakeOver);
}

TEST(Takeover, NewConnectionTakesOverTheUsersOlderSessions)
{
    std::vector<std::string> lines;
    const Diagnostics collect = [&](const std::string &line) { lines.push_back(line); };
    MemorySessionStore store(collect);
    SessionRegistry sessions(collect);
    boost::uuids::random_generator uuid;
    const auto alice = uuid(), bob = uuid();
    const auto aliceFirst = uuid(), aliceSecond = uuid(), aliceElsewhere = uuid(), bobs = uuid();

    auto firstSignal = sessions.subscribe(aliceFirst);
    auto secondSignal = sessions.subscribe(aliceSecond);
    auto bobSignal = sessions.subscribe(bobs);
    EXPECT_TRUE(store.AddSession(aliceFirst, alice));
    EXPECT_TRUE(store.AddSession(aliceSecond, alice));
    EXPECT_FALSE(store.AddSession(aliceSecond, bob)) << "a session's row is stored once";
    store.AddSession(aliceElsewhere, alice); // a connection of another process
    store.AddSession(bobs, bob);
    EXPECT_EQ(store.GetSessions(alice),
              (std::vector<boost::uuids::uuid>{aliceFirst, aliceSecond, aliceElsewhere}));

    lines.clear();
    sessions.takeOver(store, alice);
    const std::vector<std::string> expected = {
        "cleaning sessions",
        "GetSessions " + to_string(alice),
        "cleaning session " + to_string(aliceFirst),
        "publish",
        "published message",
        "RemoveSession " + to_string(aliceFirst),
        "cleaning session " + to_string(aliceSecond),
        "publish",
        "published message",
        "RemoveSession " + to_string(aliceSecond),
        "cleaning session " + to_string(aliceElsewhere),
        "publish",
        "default message",
        "RemoveSession " + to_string(aliceElsewhere),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(firstSignal->outcome(), Outcome::TakeOver);
    EXPECT_EQ(secondSignal->outcome(), Outcome::TakeOver);
    EXPECT_EQ(bobSignal->outcome(), Outcome::Pending);
    EXPECT_TRUE(store.GetSessions(alice).empty());
    EXPECT_EQ(store.GetSessions(bob), std::vector<boost::uuids::uuid>{bobs});

    // The taken-over loops end by themselves and clean up: closing after the take-over changes
    // nothing, and a session that is gone is not published again.
    sessions.unsubscribe(aliceFirst);
    EXPECT_EQ(firstSignal->outcome(), Outcome::TakeOver);
    EXPECT_FALSE(sessions.publish(aliceFirst));
    sessions.unsubscribe(bobs);
    EXPECT_EQ(bobSignal->outcome(), Outcome::Closed);
    sessions.unsubscribe(bobs);
    EXPECT_EQ(sessions.size(), 1u);
}

TEST(Takeover, ConnectionsOfThisProcessAreTakenOverWhenTheStoreHasNoRows)
{
    // A store that cannot be reached lists nothing; the registry knows its own connections.
    std::vector<std::string> lines;
    const Diagnostics collect = [&](const std::string &line) { lines.push_back(line); };
    MemorySessionStore store(collect);
    SessionRegistry sessions(collect);
    boost::uuids::random_generator uuid;
    const auto alice = uuid(), bob = uuid();
    const auto aliceStored = uuid(), aliceUnstored = uuid(), bobs = uuid();

    auto storedSignal = sessions.subscribe(aliceStored, alice);
    auto unstoredSignal = sessions.subscribe(aliceUnstored, alice);
    auto bobSignal = sessions.subscribe(bobs, bob);
    store.AddSession(aliceStored, alice);

    lines.clear();
    sessions.takeOver(store, alice);
    const std::vector<std::string> expected = {
        "cleaning sessions",
        "GetSessions " + to_string(alice),
        "cleaning session " + to_string(aliceStored),
        "publish",
        "published message",
        "RemoveSession " + to_string(aliceStored),
        "cleaning session " + to_string(aliceUnstored),
        "publish",
        "published message",
    };
    EXPECT_EQ(lines, expected) << "a stored session is published once";
    EXPECT_EQ(storedSignal->outcome(), Outcome::TakeOver);
    EXPECT_EQ(unstoredSignal->outcome(), Outcome::TakeOver);
    EXPECT_EQ(bobSignal->outcome(), Outcome::Pending);

    sessions.unsubscribe(aliceUnstored);
    lines.clear();
    sessions.takeOver(store, alice);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"cleaning sessions", "GetSessions " + to_string(alice),
                                        "cleaning session " + to_string(aliceStored), "publish",
                                        "published message"}))
        << "a session that has left is no longer taken over";
}
