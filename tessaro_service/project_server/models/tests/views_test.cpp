/*
 * Checks the SQL views of an opened project against small hand-made tables. A test opens the
 * project, which provides the views, inserts rows through the wrapper's own database and reads a
 * view back into a set, multiset or list of lines. The Database reference is taken from the
 * wrapper, so the wrapper has to stay alive while the test uses it.
 */
#include "testproject.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tessaro::models;
using namespace tessaro::models::testing;

namespace {

class Views : public ::testing::TestWithParam<Backend>
{
protected:
    // parent is -1 for a top-level motif; the author is fixed to 'ann' so that a test can look for
    // it in a view.
    void insertMotif(Database &db, std::int64_t id, std::int64_t parent,
                     const char *color = "#000000")
    {
        db.exec("insert into tbl_motif (\"motifId\", \"parentMotifId\", color, author, x, y) "
                "values (?, ?, ?, 'ann', 0, 0)",
                {id, parent, color});
    }
    // The arguments come as motif, source, question, while the statement lists the question first;
    // the braced list puts them in the statement's order. start and length describe the range
    // [start, start + length).
    void insertCoding(Database &db, std::int64_t id, std::int64_t motif, std::int64_t source,
                      std::int64_t question, std::int64_t start, std::int64_t length)
    {
        db.exec("insert into tbl_highlight (\"highlightId\", author, \"questionId\", \"motifId\", "
                "\"sourceId\", start, length) values (?, 'ann', ?, ?, ?, ?, ?)",
                {id, question, motif, source, start, length});
    }
};

} // namespace

TEST_P(Views, OverlapPairsCodingsOfOneText)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    insertMotif(db, 1, -1);
    // Source 1: [10, 15) and [5, 10) touch; source 2: [0, 10) and [5, 15) share characters;
    // coding 5 covers the same range as 3 but in another question; coding 6 in another source.
    insertCoding(db, 1, 1, 1, 1, 10, 5);
    insertCoding(db, 2, 1, 1, 1, 5, 5);
    insertCoding(db, 3, 1, 2, 1, 0, 10);
    insertCoding(db, 4, 1, 2, 1, 5, 10);
    insertCoding(db, 5, 1, 2, 2, 0, 10);
    insertCoding(db, 6, 1, 3, 1, 0, 10);

    const SqlResult rows = db.query("select \"mainHighlightId\", \"highlightId\", \"end\" "
                                    "from v_highlight_overlap");
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> pairs;
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        pairs.emplace(rows.value(row, 0).toInt(), rows.value(row, 1).toInt(),
                      rows.value(row, 2).toInt());
    // An entry is the main coding, the other coding and the end of the other. Coding 2 ends at 10,
    // where 1 starts, and counts as overlapping 1; seen from 2, coding 1 starts at its end and
    // does not count, so (2, 1) is absent. Codings 3 and 4 share characters and appear both ways,
    // with ends 15 and 10.
    const std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> expected
        = {{1, 2, 10}, {3, 4, 15}, {4, 3, 10}};
    EXPECT_EQ(pairs, expected);
    // The set would swallow a repeated row, so the raw count is checked too.
    EXPECT_EQ(rows.rowCount(), 3u);
}

TEST_P(Views, CriteriaViewListsEveryGroupAndMetadataCombination)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    insertMotif(db, 1, -1, "#123456");
    db.exec("insert into tbl_source (\"sourceId\", title) values (1, 'Interview')");
    insertCoding(db, 1, 1, 1, 1, 0, 4);
    insertCoding(db, 2, 7, 8, 1, 0, 4); // no motif, no source: listed once, with NULLs
    for (int group : {1, 2})
        db.exec("insert into tbl_level_motif (id, level, \"motifId\") values (?, ?, 1)",
                {group, group});
    // Link n ties source 1 to key n and value 10 + n. Three links and the two level groups of
    // motif 1 make 2 * 3 = 6 rows for coding 1.
    for (int link : {1, 2, 3}) {
        db.exec("insert into tbl_source_metadata (\"metadataId\", \"sourceId\", \"keyId\", "
                "\"valueId\") values (?, 1, ?, ?)",
                {link, link, 10 + link});
        db.exec("insert into tbl_source_metadata_value (\"valueId\", \"keyId\", value) "
                "values (?, ?, ?)",
                {10 + link, link, "value " + std::to_string(link)});
    }

    const SqlResult rows
        = db.query("select level, \"keyId\", value, \"sourceTitle\", color, \"highlightAuthor\", "
                   "\"motifAuthor\" from v_highlight_query where \"highlightId\" = ?",
                   {1});
    EXPECT_EQ(rows.rowCount(), 6u);
    std::set<std::pair<std::int64_t, std::string>> combinations;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        combinations.emplace(rows.value(row, 0).toInt(), rows.value(row, 2).toText());
        EXPECT_EQ(rows.value(row, 3).toText(), "Interview");
        EXPECT_EQ(rows.value(row, 4).toText(), "#123456");
        EXPECT_EQ(rows.value(row, 5).toText(), "ann");
        EXPECT_EQ(rows.value(row, 6).toText(), "ann");
    }
    // Six rows and six distinct pairs of level and value together show that no combination is
    // missing or repeated.
    EXPECT_EQ(combinations.size(), 6u);

    const SqlResult lone = db.query("select level, \"keyId\", value, \"sourceTitle\", color "
                                    "from v_highlight_query where \"highlightId\" = ?",
                                    {2});
    // Must be an ASSERT, since the loop below reads row 0.
    ASSERT_EQ(lone.rowCount(), 1u);
    for (std::size_t column = 0; column < lone.columnCount(); ++column)
        EXPECT_TRUE(lone.value(0, column).isNull()) << lone.columns()[column];

    // The coding without motif is not among the codings with colour.
    EXPECT_EQ(db.query("select color from v_highlight where \"highlightId\" = 1")
                  .value(0, 0)
                  .toText(),
              "#123456");
    EXPECT_TRUE(db.query("select * from v_highlight where \"highlightId\" = 2").empty());
}

TEST_P(Views, HierarchyFlattensThreeLevels)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    // m = 1 with children c1 = 2 (no children) and c2 = 3 (children 4, 5, 6); 7 alone.
    insertMotif(db, 1, -1);
    insertMotif(db, 2, 1);
    insertMotif(db, 3, 1);
    for (int grandchild : {4, 5, 6})
        insertMotif(db, grandchild, 3);
    insertMotif(db, 7, -1);

    const SqlResult rows = db.query("select q0, q1, q2 from v_motif_hierarchy");
    // A multiset keeps duplicates, so a path listed twice makes the test fail.
    std::multiset<std::tuple<std::int64_t, std::int64_t, std::int64_t>> paths;
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        paths.emplace(rows.value(row, 0).toInt(), rows.value(row, 1).toInt(),
                      rows.value(row, 2).toInt());
    // Each motif starts its own paths as q0, and -1 fills a level that has no child. Motif 1 gives
    // (1, 2, -1) and three paths through 3; motif 3 gives three; 2, 4, 5, 6 and 7 give one each: 4
    // + 3 + 5 = 12 rows.
    const std::multiset<std::tuple<std::int64_t, std::int64_t, std::int64_t>> expected = {
        {1, 2, -1}, {1, 3, 4},  {1, 3, 5},   {1, 3, 6},   {2, -1, -1}, {3, 4, -1},
        {3, 5, -1}, {3, 6, -1}, {4, -1, -1}, {5, -1, -1}, {6, -1, -1}, {7, -1, -1},
    };
    EXPECT_EQ(paths, expected);
}

TEST_P(Views, MetadataOverviewCountsUsage)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    for (int source = 1; source <= 5; ++source)
        db.exec("insert into tbl_source (\"sourceId\") values (?)", {source});
    // Key 2 has a value but no source uses it, so neither view may list it.
    db.exec("insert into tbl_source_metadata_key (\"keyId\", key) values (1, 'age'), "
            "(2, 'unused')");
    db.exec("insert into tbl_source_metadata_value (\"valueId\", \"keyId\", value) values "
            "(11, 1, 'young'), (12, 1, 'old'), (13, 1, 'none'), (21, 2, 'never')");
    const char *link = "insert into tbl_source_metadata (\"metadataId\", \"sourceId\", "
                       "\"keyId\", \"valueId\") values (?, ?, ?, ?)";
    db.exec(link, {1, 1, 1, 11});
    db.exec(link, {2, 2, 1, 11});
    db.exec(link, {3, 3, 1, 12});

    const SqlResult rows = db.query(
        "select \"valueId\", key, \"sourcesCount\", \"valueOccurrences\", "
        "\"keyOccurrences\", \"sourcesOccurrences\" from v_metadata_overview "
        "order by \"valueId\"");
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        std::string line;
        for (std::size_t column = 0; column < rows.columnCount(); ++column)
            line += (column ? " " : "") + text(rows.value(row, column));
        lines.push_back(line);
    }
    // Value 11 reads 5 2 3 3: five sources in the project, two links to value 11, and three for
    // both key columns, as three sources have one link each to key 1. Value 13 is unused but still
    // listed, with 0, because its key is in use.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"11 age 5 2 3 3", "12 age 5 1 3 3", "13 age 5 0 3 3"}));

    const SqlResult keys = db.query("select \"keyId\", key, \"sourcesOccurrences\" "
                                    "from v_metadata_key_occurrences");
    ASSERT_EQ(keys.rowCount(), 1u);
    EXPECT_EQ(text(keys.value(0, 1)) + " " + text(keys.value(0, 2)), "age 3");
}

INSTANTIATE_TEST_SUITE_P(Drivers, Views, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);
