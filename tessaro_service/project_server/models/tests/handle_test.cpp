#include "testproject.h"

#include "databaseerror.h"
#include "transaction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tessaro::models;
using namespace tessaro::models::testing;

namespace {

class Handle : public ::testing::TestWithParam<Backend>
{};

} // namespace

TEST_P(Handle, ValuesRoundTripThroughColumns)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    // PostgreSQL keeps microseconds; project files keep the text as written.
    const bool pg = GetParam() == Backend::Postgres;
    const Timestamp stamp = *Timestamp::parse(pg ? "2020-03-01 14:05:09.123456+01:00"
                                                 : "2020-03-01 14:05:09.123456789+01:00");
    db.exec("insert into tbl_source_metadata_key (\"keyId\", key, \"multipleChoice\", "
            "\"sortValuesAlphabetically\") values (?, ?, ?, ?)",
            {-7, "it's \"quoted\" ? $1", true, nullptr});
    db.exec("insert into tbl_source (\"sourceId\", title, timestamp) values (?, ?, ?)",
            {std::int64_t(1) << 40, std::optional<std::string>(), stamp});

    const SqlResult key = db.query("select * from tbl_source_metadata_key where key = ?",
                                   {"it's \"quoted\" ? $1"});
    ASSERT_EQ(key.rowCount(), 1u);
    EXPECT_EQ(key.value(0, "keyId").toInt(), -7);
    EXPECT_TRUE(key.value(0, "multipleChoice").toBool());
    EXPECT_TRUE(key.value(0, "sortValuesAlphabetically").isNull());

    // A question mark inside a quoted literal is no placeholder.
    EXPECT_EQ(db.query("select '?' as mark, ? as value", {"x"}).value(0, 0).toText(), "?");

    const SqlResult source = db.query("select * from tbl_source");
    ASSERT_EQ(source.rowCount(), 1u);
    EXPECT_EQ(source.value(0, "sourceId").toInt(), std::int64_t(1) << 40);
    EXPECT_TRUE(source.value(0, "title").isNull());
    EXPECT_EQ(source.value(0, "timestamp").toTimestamp(), stamp);
    if (!pg) {
        EXPECT_EQ(source.value(0, "timestamp").toText(), "2020-03-01 14:05:09.123456789+01:00");
    }
}

TEST_P(Handle, TransactionsCommitOrRollBack)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    {
        Transaction transaction = db.begin();
        db.exec("insert into tbl_preference (key, value) values ('a', '1')");
        // Destroyed without commit: rolled back.
    }
    {
        Transaction transaction(db);
        db.exec("insert into tbl_preference (key, value) values ('b', '2')");
        transaction.commit();
    }
    try {
        Transaction transaction(db);
        db.exec("insert into tbl_preference (key, value) values ('c', '3')");
        db.exec("insert into no_such_table values (1)");
        transaction.commit();
        ADD_FAILURE() << "the statement should fail";
    } catch (const DatabaseError &) {
    }
    const SqlResult rows = db.query("select key from tbl_preference order by key");
    ASSERT_EQ(rows.rowCount(), 1u);
    EXPECT_EQ(rows.value(0, 0).toText(), "b");
    // The handle is usable after the failed transaction.
    EXPECT_EQ(db.exec("update tbl_preference set value = ? where key = ?", {"4", "b"}), 1);
}

TEST_P(Handle, RowCallbackCannotReenterTheHandle)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    db.exec("insert into tbl_preference (key, value) values ('a', '1'), ('b', '2')");
    int rows = 0;
    db.queryEach("select key from tbl_preference", {},
                 [&](const std::vector<std::string> &columns, const std::vector<SqlValue> &row) {
                     EXPECT_EQ(columns, std::vector<std::string>{"key"});
                     EXPECT_FALSE(row[0].isNull());
                     EXPECT_THROW(db.query("select key from tbl_preference"), DatabaseError);
                     EXPECT_THROW(db.close(), DatabaseError);
                     ++rows;
                 });
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(db.query("select count(*) from tbl_preference").value(0, 0).toInt(), 2);
}

TEST_P(Handle, ClosedHandleRefusesStatements)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    auto db = wrapper->DB();
    EXPECT_FALSE(wrapper->Close());
    EXPECT_THROW(db->exec("select 1"), DatabaseError);
    EXPECT_THROW(db->begin(), DatabaseError);
}

TEST_P(Handle, CloseFromAnotherThreadEndsRunningWork)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    auto db = wrapper->DB();
    std::atomic<int> done{0};
    std::string lastError;
    std::thread worker([&] {
        try {
            for (;;) {
                Transaction transaction(*db);
                db->exec("insert into tbl_preference (key, value) values (?, ?)", {"k", "v"});
                db->query("select count(*) from v_highlight");
                transaction.commit();
                ++done;
            }
        } catch (const DatabaseError &e) {
            lastError = e.what();
        }
    });
    while (done < 3)
        std::this_thread::yield();
    EXPECT_FALSE(wrapper->Close());
    worker.join();
    EXPECT_EQ(lastError, "sql: database is closed");
    EXPECT_EQ(wrapper->Status(), "close");
}

INSTANTIATE_TEST_SUITE_P(Drivers, Handle, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);
