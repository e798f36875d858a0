/*
 * Checks what opening a project does to rows left inconsistent in its tables. The tests open a
 * fresh project once and close it so that the tables exist, insert damaged rows over a plain
 * connection, which runs no repairs, and then open the project again. What the tables hold after
 * this second open is the result under test, so the damage has to be in place before it.
 */
#include "testproject.h"

#include <gtest/gtest.h>

#include <map>

using namespace tessaro::models;
using namespace tessaro::models::testing;

namespace {

class Repairs : public ::testing::TestWithParam<Backend>
{};

// Collects the first column as a set, so row order does not matter and a repeated id counts once.
std::set<std::int64_t> ids(Database &db, const std::string &sql)
{
    std::set<std::int64_t> result;
    const SqlResult rows = db.query(sql);
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        result.insert(rows.value(row, 0).toInt());
    return result;
}

} // namespace

TEST_P(Repairs, MotifParentsPointingNowhereBecomeTopLevel)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    // Close returns an error that tests false on success; this first open is needed for the tables
    // to exist.
    EXPECT_FALSE(project.open()->Close());
    struct Case
    {
        const char *what;
        std::int64_t id;
        std::int64_t parent;
        std::int64_t expected;
    };
    // Rows 1 to 4 name a parent that cannot be used and must end at -1. Rows 5 to 8 must come back
    // unchanged: motifs 7 and 8 name each other, and since both exist the cycle stays.
    const Case cases[] = {
        {"its own parent", 1, 1, -1},
        {"parent below -1", 2, -5, -1},
        {"parent 0 without motif 0", 3, 0, -1},
        {"parent deleted", 4, 99, -1},
        {"top level", 5, -1, -1},
        {"existing parent", 6, 5, 5},
        {"cycle of two, first", 7, 8, 8},
        {"cycle of two, second", 8, 7, 7},
    };
    {
        // The inner block releases the plain connection before the wrapper opens the same
        // database.
        auto db = project.connect();
        for (const Case &c : cases)
            db->exec("insert into tbl_motif (\"motifId\", \"parentMotifId\", x, y) "
                     "values (?, ?, 0, 0)",
                     {c.id, c.parent});
    }
    auto wrapper = project.open();
    const SqlResult rows = wrapper->DB()->query(
        "select \"motifId\", \"parentMotifId\" from tbl_motif");
    std::map<std::int64_t, std::int64_t> parents;
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        parents[rows.value(row, 0).toInt()] = rows.value(row, 1).toInt();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A row lost by the repair would read as 0 here, since operator[] inserts a zero, and 0 is
        // not among the expected parents.
        EXPECT_EQ(parents[c.id], c.expected);
    }
}

TEST_P(Repairs, NothingIsKnownMissingWhileASourceHasNoId)
{
    // A source row without id makes "not the id of any source" unknown, so such rows stay;
    // the motif test is unaffected.
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    EXPECT_FALSE(project.open()->Close());
    {
        auto db = project.connect();
        db->exec("insert into tbl_motif (\"motifId\", \"parentMotifId\") values (1, -1)");
        // In SQL, 9 not in (NULL) is unknown rather than true, so a test for missing sources finds
        // nothing while this row exists.
        db->exec("insert into tbl_source (\"sourceId\") values (NULL)");
        const char *coding = "insert into tbl_highlight (\"highlightId\", \"motifId\", "
                             "\"sourceId\") values (?, ?, ?)";
        db->exec(coding, {1, 1, 9});       // source unknown: kept
        db->exec(coding, {2, 9, 9});       // motif missing: removed
        db->exec(coding, {3, 1, nullptr}); // no source id: kept
        db->exec("insert into tbl_source_metadata (\"metadataId\", \"sourceId\") values (1, 9)");
    }
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    // The parentheses keep the preprocessor from splitting the braced list at its comma into two
    // macro arguments.
    EXPECT_EQ(ids(db, "select \"highlightId\" from tbl_highlight"), (std::set<std::int64_t>{1, 3}));
    EXPECT_EQ(ids(db, "select \"metadataId\" from tbl_source_metadata"), std::set<std::int64_t>{1});
}

TEST_P(Repairs, OrphanCodingsAndMetadataGoMemosAndAnswersStay)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    EXPECT_FALSE(project.open()->Close());
    {
        auto db = project.connect();
        db->exec("insert into tbl_motif (\"motifId\", \"parentMotifId\") values (1, -1)");
        db->exec("insert into tbl_source (\"sourceId\") values (1)");
        const char *coding = "insert into tbl_highlight (\"highlightId\", \"motifId\", "
                             "\"sourceId\", \"questionId\", start, length) "
                             "values (?, ?, ?, 1, 0, 5)";
        db->exec(coding, {1, 1, 1}); // kept
        db->exec(coding, {2, 9, 1}); // motif deleted
        db->exec(coding, {3, 1, 9}); // source deleted
        db->exec(coding, {4, 9, 9}); // both
        const char *link = "insert into tbl_source_metadata (\"metadataId\", \"sourceId\", "
                           "\"keyId\", \"valueId\") values (?, ?, ?, ?)";
        db->exec(link, {1, 1, 5, 5});   // kept
        db->exec(link, {2, 9, 5, 5});   // source deleted
        db->exec(link, {3, 1, 77, 77}); // missing key and value: kept
        // These three rows point at source 9 or motif 9, which do not exist, and must survive,
        // unlike the codings and metadata links above.
        db->exec("insert into tbl_memo (\"memoId\", \"sourceId\") values (1, 9)");
        db->exec("insert into tbl_question_answer (\"answerId\", \"sourceId\") values (1, 9)");
        db->exec("insert into tbl_level_motif (id, level, \"motifId\") values (1, 1, 9)");
    }
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    EXPECT_EQ(ids(db, "select \"highlightId\" from tbl_highlight"), std::set<std::int64_t>{1});
    EXPECT_EQ(ids(db, "select \"metadataId\" from tbl_source_metadata"),
              (std::set<std::int64_t>{1, 3}));
    EXPECT_EQ(ids(db, "select \"memoId\" from tbl_memo"), std::set<std::int64_t>{1});
    EXPECT_EQ(ids(db, "select \"answerId\" from tbl_question_answer"), std::set<std::int64_t>{1});
    EXPECT_EQ(ids(db, "select id from tbl_level_motif"), std::set<std::int64_t>{1});
}

INSTANTIATE_TEST_SUITE_P(Drivers, Repairs, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

// Runs on SQLite alone because it depends on SQLite's typing by value and its typeof function.
TEST(RepairsSqlite, FractionalPositionsAreRounded)
{
    TestProject project(Backend::Sqlite);
    TESSARO_REQUIRE_PROJECT(project);
    EXPECT_FALSE(project.open()->Close());
    {
        auto db = project.connect();
        db->exec("insert into tbl_motif (\"motifId\", \"parentMotifId\", x, y) "
                 "values (1, -1, 10.5, -2.4), (2, -1, -7.5, 3), (3, -1, NULL, 8)");
        // Confirms that the fraction was stored as a real; had the column turned it into an
        // integer on insert, the later checks would prove nothing.
        ASSERT_EQ(text(db->query("select typeof(x) from tbl_motif where \"motifId\" = 1")
                           .value(0, 0)),
                  "real");
    }
    auto wrapper = project.open();
    const SqlResult rows = wrapper->DB()->query(
        "select x, y, typeof(x), typeof(y) from tbl_motif order by \"motifId\"");
    ASSERT_EQ(rows.rowCount(), 3u);
    // Halves round away from zero: 10.5 becomes 11 and -7.5 becomes -8, while -2.4 becomes -2. The
    // NULL in row 3 stays NULL.
    EXPECT_EQ(text(rows.value(0, 0)) + " " + text(rows.value(0, 1)), "11 -2");
    EXPECT_EQ(text(rows.value(0, 2)) + " " + text(rows.value(0, 3)), "integer integer");
    EXPECT_EQ(text(rows.value(1, 0)) + " " + text(rows.value(1, 1)), "-8 3");
    EXPECT_EQ(text(rows.value(2, 0)) + " " + text(rows.value(2, 1)), "NULL 8");
}
