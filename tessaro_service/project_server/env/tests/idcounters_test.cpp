#include "database.h"
#include "idmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

namespace tessaro {
namespace {

std::shared_ptr<models::Database> projectWithMotifs(const std::string &path, int highestMotifId)
{
    std::filesystem::remove(path);
    auto db = models::Database::openSqlite(path);
    for (std::size_t i = 0; i < idCounterCount; ++i) {
        const auto counter = static_cast<IDCounter>(i);
        db->exec(std::string("create table ") + IDManager::tableName(counter) + " (\""
                 + IDManager::idColumn(counter) + "\" integer)");
    }
    db->exec("insert into tbl_motif (\"motifId\") values (?), (?), (?)",
             {3, highestMotifId, highestMotifId - 1});
    return db;
}

TEST(IdCountersTest, StartAtTheLargestStoredIdAndOnlyMoveUp)
{
    const std::string path = "/tmp/tessaro-idcounters-" + std::to_string(::getpid()) + ".tpj";
    auto db = projectWithMotifs(path, 57);
    IDManager counters(*db);

    EXPECT_EQ(counters.get(IDCounter::MotifID, false), 57);
    EXPECT_EQ(counters.get(IDCounter::MotifID, true), 58);
    EXPECT_EQ(counters.get(IDCounter::MotifID, false), 58);
    EXPECT_EQ(counters.get(IDCounter::HighlightID, false), 0);
    EXPECT_EQ(counters.get(IDCounter::HighlightID, true), 1);

    // A row stored under an explicit id is never handed out afterwards; a lower one changes
    // nothing.
    counters.raise(IDCounter::MotifID, 100);
    counters.raise(IDCounter::MotifID, 20);
    EXPECT_EQ(counters.get(IDCounter::MotifID, true), 101);

    // Deleting rows does not lower a counter; a new manager reads the table again.
    db->exec("delete from tbl_motif");
    EXPECT_EQ(counters.get(IDCounter::MotifID, false), 101);
    EXPECT_EQ(IDManager(*db).get(IDCounter::MotifID, false), 0);
    db->close();
    std::filesystem::remove(path);
}

// Ids travel as GraphQL Int: the last one is handed out once, then the counter refuses and stays,
// also when rows were stored with larger ids.
TEST(IdCountersTest, NeverHandOutAnIdBeyondTheIntRange)
{
    const std::string path = "/tmp/tessaro-idcounters-range-" + std::to_string(::getpid()) + ".tpj";
    auto db = projectWithMotifs(path, 2147483646);
    IDManager counters(*db);
    EXPECT_EQ(counters.get(IDCounter::MotifID, true), 2147483647);
    EXPECT_THROW(counters.get(IDCounter::MotifID, true), IdRangeError);
    EXPECT_EQ(counters.get(IDCounter::MotifID, false), 2147483647);

    counters.raise(IDCounter::HighlightID, std::int64_t(1) << 40);
    EXPECT_THROW(counters.get(IDCounter::HighlightID, true), IdRangeError);
    EXPECT_EQ(counters.get(IDCounter::HighlightID, false), std::int64_t(1) << 40);
    EXPECT_EQ(counters.get(IDCounter::MemoID, true), 1);
    db->close();
    std::filesystem::remove(path);
}

TEST(IdCountersTest, ConcurrentCallersNeverReceiveOneIdTwice)
{
    const std::string path = "/tmp/tessaro-idcounters-threads-" + std::to_string(::getpid())
                             + ".tpj";
    auto db = projectWithMotifs(path, 10);
    IDManager counters(*db);

    constexpr int threadCount = 8;
    constexpr int perThread = 2000;
    std::vector<std::vector<std::int64_t>> handedOut(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                handedOut[t].push_back(counters.get(IDCounter::MotifID, true));
        });
    }
    for (auto &thread : threads)
        thread.join();

    std::set<std::int64_t> ids;
    for (const auto &list : handedOut)
        ids.insert(list.begin(), list.end());
    EXPECT_EQ(ids.size(), std::size_t(threadCount * perThread));
    EXPECT_EQ(*ids.begin(), 11);
    EXPECT_EQ(*ids.rbegin(), 10 + threadCount * perThread);
    db->close();
    std::filesystem::remove(path);
}

} // namespace
} // namespace tessaro
