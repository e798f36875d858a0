#include "serviceproject.h"

#include "database.h"
#include "databaseerror.h"
#include "databasetesthooks.h"
#include "memo.h"
#include "recordmapping.h"
#include "transaction.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro::testing {
namespace {

namespace json = boost::json;
using models::testing::Backend;
using models::testing::backendName;

const char *const highlightFields = "id author questionId motifId sourceId start length color "
                                    "timestamp";

std::string codingSave(std::int64_t id, std::int64_t motif, std::int64_t start,
                       const std::string &author = "ann")
{
    return "highlightCreateOrUpdate(id: " + std::to_string(id)
           + ", author: " + json::serialize(json::value(author)) + ", questionId: 1, motifId: "
           + std::to_string(motif) + ", sourceId: 2, start: " + std::to_string(start)
           + ", length: 4) { " + highlightFields + " }";
}

class CodingMutations : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        project = std::make_unique<ServiceProject>(GetParam());
        if (!project->ready())
            GTEST_SKIP();
    }

    json::value save(std::int64_t id, std::int64_t motif, std::int64_t start,
                     const std::string &author = "ann")
    {
        return project->field("mutation { " + codingSave(id, motif, start, author) + " }",
                              "highlightCreateOrUpdate");
    }

    std::vector<std::int64_t> column(const std::string &sql)
    {
        std::vector<std::int64_t> out;
        const auto result = project->db().query(sql);
        for (std::size_t row = 0; row < result.rowCount(); ++row)
            out.push_back(result.value(row, 0).toInt());
        return out;
    }

    std::unique_ptr<ServiceProject> project;
};

TEST_P(CodingMutations, SaveAnswersTheStoredCodingWithItsMotifColour)
{
    project->addMotif(4, "#00ff00");
    EXPECT_EQ(save(41, 4, 7).at("id"), 41); // an explicit id moves the counter past it

    json::value coding = save(0, 4, 9);
    EXPECT_EQ(coding.at("id"), 42);
    EXPECT_EQ(coding.at("color"), "#00ff00");
    EXPECT_EQ(coding.at("start"), 9);
    EXPECT_NE(coding.at("timestamp"), "0001-01-01T00:00:00Z");
    EXPECT_EQ(save(0, 4, 9).at("id"), 43);

    // An update writes zero values; the row stays one row.
    coding = save(42, 4, 0, "");
    EXPECT_EQ(coding.at("start"), 0);
    EXPECT_EQ(coding.at("author"), "");
    EXPECT_EQ(column("select start from tbl_highlight where \"highlightId\" = 42"),
              std::vector<std::int64_t>{0});

    // A negative id is stored as it is and leaves the counter alone.
    EXPECT_EQ(save(-5, 4, 1).at("id"), -5);
    EXPECT_EQ(project->field("{ highlightMaxId(next: false) }", "highlightMaxId"), 43);

    // A coding of a missing motif is stored, answered without colour, and can be removed.
    coding = save(0, 99, 3);
    EXPECT_EQ(coding.at("id"), 44);
    EXPECT_EQ(coding.at("motifId"), 99);
    EXPECT_EQ(coding.at("color"), "");
    const json::value removed
        = project->field("mutation { highlightRemove(id: 44) { id motifId color } }",
                         "highlightRemove");
    EXPECT_EQ(removed, json::parse(R"({"id":44,"motifId":99,"color":""})"));

    // Removes answer the row they removed, or the zero record; id 0 or less touches nothing.
    EXPECT_EQ(project->field("mutation { highlightRemove(id: 41, start: 3) { id start color } }",
                             "highlightRemove"),
              json::parse(R"({"id":41,"start":7,"color":"#00ff00"})"));
    for (const char *id : {"41", "500", "0", "-5"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(project->field(std::string("mutation { highlightRemove(id: ") + id
                                     + ") { id color } }",
                                 "highlightRemove"),
                  json::parse(R"({"id":0,"color":""})"));
    }
    EXPECT_EQ(column("select \"highlightId\" from tbl_highlight order by \"highlightId\""),
              (std::vector<std::int64_t>{-5, 42, 43}));
}

TEST_P(CodingMutations, MemoSaveAndRemove)
{
    json::value memo = project->field(
        "mutation { memoCreateOrUpdate(id: 0, author: \"ann\", content: \"note\", questionId: 1, "
        "sourceId: 2, start: 3, length: 4) { id author content start timestamp } }",
        "memoCreateOrUpdate");
    EXPECT_EQ(memo.at("id"), 1);
    EXPECT_EQ(memo.at("content"), "note");
    EXPECT_NE(memo.at("timestamp"), "0001-01-01T00:00:00Z");

    memo = project->field(
        "mutation { memoCreateOrUpdate(id: 1, author: \"bob\", content: \"\", questionId: 1, "
        "sourceId: 2, start: 0, length: 4) { id author content start } }",
        "memoCreateOrUpdate");
    EXPECT_EQ(memo, json::parse(R"({"id":1,"author":"bob","content":"","start":0})"));
    EXPECT_EQ(project->count("tbl_memo"), 1);

    for (const char *id : {"0", "-5", "9"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(project->field(std::string("mutation { memoRemove(id: ") + id
                                     + ") { id content } }",
                                 "memoRemove"),
                  json::parse(R"({"id":0,"content":null})"));
    }
    EXPECT_EQ(project->field("mutation { memoRemove(id: 1) { id author content } }", "memoRemove"),
              json::parse(R"({"id":1,"author":"bob","content":""})"));
    EXPECT_EQ(project->count("tbl_memo"), 0);
}

TEST_P(CodingMutations, BatchSaveListsSourcesAndQuestionsAndStoresEveryItem)
{
    project->addMotif(4, "#00ff00");
    project->addCoding(7, 4, 3, 1, 50, 5);
    project->addCoding(8, 4, 3, 1, 60, 5);
    project->rereadCounters();

    const json::value reload = project->field(
        "mutation { highlightBatchCreateOrUpdate(highlights: ["
        "{sourceId: 3, questionId: 1, motifId: 4, start: 0, length: 2, author: \"ann\"},"
        "{id: 7, sourceId: 3, questionId: 2, motifId: 4, start: 0, length: 3},"
        "{id: 20, sourceId: 5, questionId: 1, motifId: 4, start: 1, length: 1, color: \"#fff\","
        " timestamp: \"2001-01-01T00:00:00Z\"},"
        "{id: 20, sourceId: 5, questionId: 1, motifId: 4, start: 2, length: 1}]) "
        "{ sourceIds questionIds } }",
        "highlightBatchCreateOrUpdate");
    EXPECT_EQ(reload, json::parse(R"({"sourceIds":[3,5],"questionIds":[1,2]})"));

    // The item without id got the next id; 7 was updated in place (start 0 included); the
    // second item with id 20 updated the row the first one inserted.
    EXPECT_EQ(column("select \"highlightId\" from tbl_highlight order by \"highlightId\""),
              (std::vector<std::int64_t>{7, 8, 9, 20}));
    EXPECT_EQ(column("select start from tbl_highlight order by \"highlightId\""),
              (std::vector<std::int64_t>{0, 60, 0, 2}));
    EXPECT_EQ(column("select \"questionId\" from tbl_highlight where \"highlightId\" = 7"),
              std::vector<std::int64_t>{2});
    EXPECT_GT(project->db()
                  .query("select timestamp from tbl_highlight where \"highlightId\" = 20")
                  .value(0, 0)
                  .toTimestamp()
                  .unixSeconds(),
              1000000000)
        << "the item's own time stamp is not stored";
    EXPECT_EQ(project->field("{ highlightMaxId(next: false) }", "highlightMaxId"), 20);

    EXPECT_EQ(project->field("mutation { highlightBatchCreateOrUpdate(highlights: []) "
                             "{ sourceIds questionIds } }",
                             "highlightBatchCreateOrUpdate"),
              json::parse(R"({"sourceIds":[],"questionIds":[]})"));
    const json::value missing = project->run(
        "mutation { highlightBatchCreateOrUpdate { sourceIds questionIds } }");
    EXPECT_EQ(missing, json::parse(R"({"data":{"highlightBatchCreateOrUpdate":null}})"));
}

TEST_P(CodingMutations, BatchMemosKeepTheirTextWhenAnItemHasNone)
{
    project->db().exec(
        "insert into tbl_memo (\"memoId\", author, content) values (3, 'ann', 'kept')");
    project->rereadCounters();
    project->field("mutation { memoBatchCreateOrUpdate(memos: ["
                   "{id: 3, author: \"bob\", sourceId: 1, questionId: 1, start: 5, length: 2},"
                   "{sourceId: 1, questionId: 1, start: 0, length: 1},"
                   "{sourceId: 2, questionId: 1, content: \"new\"}]) { sourceIds questionIds } }",
                   "memoBatchCreateOrUpdate");
    const auto memos = models::readRecords<models::Memo>(
        project->db().query("select * from tbl_memo order by "
                            "\"memoId\""));
    ASSERT_EQ(memos.size(), 3u);
    EXPECT_EQ(memos[0].Author, "bob");
    EXPECT_EQ(memos[0].Content, std::optional<std::string>("kept"));
    EXPECT_EQ(memos[0].Start, 5);
    EXPECT_EQ(memos[1].ID, 4);
    EXPECT_FALSE(memos[1].Content);
    EXPECT_EQ(memos[2].Content, std::optional<std::string>("new"));

    const json::value reload
        = project->field("mutation { memoBatchRemove(memos: [{id: 3, sourceId: 1, questionId: 1}, "
                         "{id: 0, sourceId: 7, questionId: 8}, {id: -1, sourceId: 1}, {id: 5}]) "
                         "{ sourceIds questionIds } }",
                         "memoBatchRemove");
    EXPECT_EQ(reload, json::parse(R"({"sourceIds":[1,7,0],"questionIds":[1,8,0]})"));
    EXPECT_EQ(column("select \"memoId\" from tbl_memo"), std::vector<std::int64_t>{4});
}

TEST_P(CodingMutations, BatchRemoveDeletesByIdAndSkipsIdsBelowOne)
{
    project->addMotif(4, "#00ff00");
    {
        models::Transaction fixture(project->db());
        for (int id = 1; id <= 1200; ++id)
            project->addCoding(id, id % 3 == 0 ? 99 : 4, 3, 1, id, 1);
        project->addCoding(0, 4, 3, 1, 0, 1);
        fixture.commit();
    }

    std::string items;
    for (int id = 1; id <= 1100; ++id)
        items += "{id: " + std::to_string(id) + ", sourceId: 3, questionId: 1},";
    items += "{id: 0, sourceId: 6, questionId: 9}";
    const json::value reload = project->field("mutation { highlightBatchRemove(highlights: ["
                                                  + items + "]) { sourceIds questionIds } }",
                                              "highlightBatchRemove");
    EXPECT_EQ(reload, json::parse(R"({"sourceIds":[3,6],"questionIds":[1,9]})"));
    // Codings of a missing motif go too; id 0 stays.
    const auto left = column("select \"highlightId\" from tbl_highlight order by \"highlightId\"");
    ASSERT_EQ(left.size(), 101u);
    EXPECT_EQ(left.front(), 0);
    EXPECT_EQ(left[1], 1101);
}

TEST_P(CodingMutations, AFailingItemRollsTheWholeBatchBack)
{
    // The database refuses coding 999.
    models::testhooks::setStatementHook([](models::Database &, const std::string &sql,
                                           const std::vector<models::SqlValue> &params) {
        if (sql.rfind("insert into tbl_highlight ", 0) == 0 && !params.empty()
            && params.front().toInt() == 999)
            throw models::DatabaseError("refused");
    });
    struct RemoveHook
    {
        ~RemoveHook() { models::testhooks::setStatementHook({}); }
    } removeHook;
    project->addCoding(5, 4, 1, 1, 0, 1);

    const json::value result = project->run(
        "mutation { highlightBatchCreateOrUpdate(highlights: ["
        "{id: 5, sourceId: 1, questionId: 1, start: 40}, {sourceId: 1, questionId: 1},"
        "{id: 999, sourceId: 1, questionId: 1}, {sourceId: 1, questionId: 1}]) { sourceIds } }");
    EXPECT_TRUE(result.at("data").at("highlightBatchCreateOrUpdate").is_null()) << result;
    ASSERT_TRUE(result.as_object().contains("errors")) << result;
    EXPECT_EQ(result.at("errors").at(0).at("message"), "Unable to save highlights.");
    EXPECT_EQ(column("select start from tbl_highlight"), std::vector<std::int64_t>{0});

    // A null item: nothing is stored either.
    const json::value nullItem = project->run(
        "mutation { highlightBatchCreateOrUpdate(highlights: [{id: 6, sourceId: 1}, null]) "
        "{ sourceIds } }");
    EXPECT_TRUE(nullItem.at("data").at("highlightBatchCreateOrUpdate").is_null()) << nullItem;
    EXPECT_TRUE(nullItem.as_object().contains("errors"));
    EXPECT_EQ(project->count("tbl_highlight"), 1);

    // A single save that the database refuses is an error, not a stored record.
    const json::value single = project->run("mutation { " + codingSave(999, 4, 0) + " }");
    EXPECT_TRUE(single.at("data").at("highlightCreateOrUpdate").is_null()) << single;
    EXPECT_EQ(single.at("errors").at(0).at("message"), "Unable to save highlight.");
}

TEST_P(CodingMutations, RefusedWithoutWriteRight)
{
    project->userEnv().user().setAccessRight("read");
    const json::value result = project->run(
        "mutation { " + codingSave(0, 4, 0)
        + " highlightRemove(id: 1) { id } "
          "highlightBatchCreateOrUpdate(highlights: [{sourceId: 1}]) { sourceIds } "
          "highlightBatchRemove(highlights: [{id: 1}]) { sourceIds } "
          "memoCreateOrUpdate(id: 0, author: \"a\", content: \"c\", questionId: 1, sourceId: 1, "
          "start: 0, length: 1) { id } memoRemove(id: 1) { id } "
          "memoBatchCreateOrUpdate(memos: [{sourceId: 1}]) { sourceIds } "
          "memoBatchRemove(memos: [{id: 1}]) { sourceIds } }");
    ASSERT_EQ(result.at("errors").as_array().size(), 8u) << result;
    for (const auto &error : result.at("errors").as_array())
        EXPECT_EQ(error.at("message"), "You are not allowed to change this project.");
    for (const auto &entry : result.at("data").as_object())
        EXPECT_TRUE(entry.value().is_null()) << entry.key();
    EXPECT_EQ(project->count("tbl_highlight"), 0);
    EXPECT_EQ(project->count("tbl_memo"), 0);
    project->userEnv().user().setAccessRight("owner");
    EXPECT_EQ(project->field("{ highlightMaxId(next: false) }", "highlightMaxId"), 0);
    EXPECT_EQ(project->field("{ memoMaxId(next: false) }", "memoMaxId"), 0);
}

TEST_P(CodingMutations, TextArgumentsThatLookLikeSqlAreStoredAsText)
{
    project->addMotif(4, "#00ff00");
    const std::vector<std::string> texts = {"x'); drop table tbl_highlight; --",
                                            "\"; delete from tbl_memo; --", "' or '1'='1", "?",
                                            "$1"};
    std::int64_t id = 0;
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(save(0, 4, 0, text).at("author"), json::value(text));
        const std::string literal = json::serialize(json::value(text));
        EXPECT_EQ(project
                      ->field("mutation { memoCreateOrUpdate(id: 0, author: " + literal
                                  + ", content: " + literal
                                  + ", questionId: 1, sourceId: 1, start: 0, length: 1) "
                                    "{ content } }",
                              "memoCreateOrUpdate")
                      .at("content"),
                  json::value(text));
        project->field("mutation { highlightBatchCreateOrUpdate(highlights: [{author: " + literal
                           + ", sourceId: 1, questionId: 1, motifId: 4}]) { sourceIds } }",
                       "highlightBatchCreateOrUpdate");
        project->field("mutation { memoBatchCreateOrUpdate(memos: [{author: " + literal
                           + ", content: " + literal + "}]) { sourceIds } }",
                       "memoBatchCreateOrUpdate");
        ++id;
    }
    EXPECT_EQ(project->count("tbl_highlight"), 2 * id);
    EXPECT_EQ(project->count("tbl_memo"), 2 * id);
    EXPECT_EQ(project->db()
                  .query("select count(*) from tbl_memo where author = content")
                  .value(0, 0)
                  .toInt(),
              2 * id);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CodingMutations,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
} // namespace tessaro::testing
