#include "testproject.h"

#include "highlight.h"
#include "memo.h"
#include "recordmapping.h"
#include "recordstore.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

using namespace tessaro::models;
using namespace tessaro::models::testing;

namespace {

class Codings : public ::testing::TestWithParam<Backend>
{};

} // namespace

TEST_P(Codings, CreateReadUpdateDelete)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    db.exec("insert into tbl_motif (\"motifId\", color, \"parentMotifId\") "
            "values (4, '#00ff00', -1)");

    Highlight coding;
    coding.ID = 12;
    coding.Author = "ann";
    coding.QuestionID = 1;
    coding.MotifID = 4;
    coding.SourceID = 2;
    coding.Start = 7;
    coding.Length = 3;
    const Timestamp before = Timestamp::now();
    ASSERT_FALSE(coding.CreateOrUpdate(db));
    EXPECT_TRUE(coding.Timestamp.isZero()); // the receiver is not changed
    EXPECT_TRUE(coding.Color.empty());

    Highlight read;
    ASSERT_FALSE(read.Read(12, db));
    EXPECT_EQ(read.ID, 12);
    EXPECT_EQ(read.Author, "ann");
    EXPECT_EQ(read.Start, 7);
    EXPECT_EQ(read.Length, 3);
    EXPECT_EQ(read.Color, "#00ff00");
    EXPECT_GE(read.Timestamp.unixSeconds(), before.unixSeconds());
    EXPECT_LE(read.Timestamp.unixSeconds(), Timestamp::now().unixSeconds());

    // An update writes zero values too.
    coding.Start = 0;
    coding.Author = "";
    ASSERT_FALSE(coding.CreateOrUpdate(db));
    ASSERT_FALSE(read.Read(12, db));
    EXPECT_EQ(read.Start, 0);
    EXPECT_EQ(read.Author, "");
    EXPECT_EQ(read.Color, "#00ff00");
    EXPECT_EQ(db.query("select count(*) from tbl_highlight").value(0, 0).toInt(), 1);

    Highlight none;
    none.ID = 0;
    EXPECT_EQ(none.Delete(db), Error("highlight deletion failed: ID must be positive"));
    none.ID = -3;
    EXPECT_EQ(none.Delete(db), Error("highlight deletion failed: ID must be positive"));
    none.ID = 99;
    EXPECT_FALSE(none.Delete(db));
    ASSERT_FALSE(coding.Delete(db));
    Highlight gone;
    gone.Author = "unchanged";
    EXPECT_EQ(gone.Read(12, db), Error("record not found"));
    EXPECT_EQ(gone.Author, "unchanged");
}

TEST_P(Codings, CodingWithoutMotifRowIsReadWithoutColour)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    Highlight coding;
    coding.ID = 5;
    coding.MotifID = 8;
    coding.Author = "ann";
    ASSERT_FALSE(coding.CreateOrUpdate(db));
    Highlight read;
    ASSERT_FALSE(read.Read(5, db));
    EXPECT_EQ(read.ID, 5);
    EXPECT_EQ(read.MotifID, 8);
    EXPECT_EQ(read.Author, "ann");
    EXPECT_EQ(read.Color, "");
}

TEST_P(Codings, MemoWithoutContentIsStoredAsNull)
{
    TestProject project(GetParam());
    TESSARO_REQUIRE_PROJECT(project);
    auto wrapper = project.open();
    Database &db = *wrapper->DB();
    const auto input = boost::json::parse(R"([
        {"id": 1, "author": "ann", "questionId": 1, "sourceId": 2, "start": 0, "length": 4},
        {"id": 2, "content": 5},
        {"id": 3, "content": "note"}])")
                           .as_array();
    for (const auto &element : input)
        RecordStore<Memo>::insert(db, MemoFromMap(element.as_object()));
    const auto memos = readRecords<Memo>(db.query("select * from tbl_memo order by \"memoId\""));
    ASSERT_EQ(memos.size(), 3u);
    EXPECT_FALSE(memos[0].Content);
    EXPECT_EQ(memos[0].Author, "ann");
    EXPECT_EQ(memos[0].Length, 4);
    EXPECT_FALSE(memos[1].Content);
    EXPECT_EQ(memos[2].Content, std::optional<std::string>("note"));
    EXPECT_TRUE(db.query("select content from tbl_memo where \"memoId\" = 1").value(0, 0).isNull());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Codings, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

TEST(CodingFromMap, TakesOnlyValuesOfTheRightKind)
{
    const auto values = boost::json::parse(R"({
        "id": 9, "questionId": "1", "motifId": 2.5, "sourceId": 3, "start": null,
        "length": 18446744073709551615, "author": 7, "color": "#fff",
        "timestamp": "2020-03-01T14:05:09.5+01:00"})")
                            .as_object();
    const Highlight h = HighlightFromMap(values);
    EXPECT_EQ(h.ID, 9);
    EXPECT_EQ(h.QuestionID, 0);
    EXPECT_EQ(h.MotifID, 0);
    EXPECT_EQ(h.SourceID, 3);
    EXPECT_EQ(h.Start, 0);
    EXPECT_EQ(h.Length, 0);
    EXPECT_EQ(h.Author, "");
    EXPECT_EQ(h.Color, "");
    EXPECT_EQ(h.Timestamp.toSqlText(), "2020-03-01 14:05:09.5+01:00");
}
