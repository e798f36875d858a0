#include "serviceproject.h"

#include "database.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tessaro::testing {
namespace {

namespace json = boost::json;
using models::testing::Backend;
using models::testing::backendName;

// (id, start, length) of each coding or memo of a list answer, in answer order.
std::vector<std::vector<std::int64_t>> ranges(const json::value &list)
{
    std::vector<std::vector<std::int64_t>> out;
    for (const auto &item : list.as_array())
        out.push_back(
            {item.at("id").as_int64(), item.at("start").as_int64(), item.at("length").as_int64()});
    return out;
}

std::set<std::int64_t> ids(const json::value &list)
{
    std::set<std::int64_t> out;
    for (const auto &item : list.as_array())
        out.insert(item.at("id").as_int64());
    return out;
}

class CodingQueries : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        project = std::make_unique<ServiceProject>(GetParam());
        if (!project->ready())
            GTEST_SKIP();
    }

    std::unique_ptr<ServiceProject> project;
};

TEST_P(CodingQueries, WindowClipsAndRebasesToTheRange)
{
    project->addMotif(4, "#00ff00");
    project->addCoding(1, 4, 3, 2, 90, 30);   // starts before the window
    project->addCoding(2, 4, 3, 2, 140, 30);  // runs past its end
    project->addCoding(3, 4, 3, 2, 150, 5);   // after it
    project->addCoding(4, 4, 3, 2, 80, 20);   // ends where it starts
    project->addCoding(5, 4, 3, 2, 110, 10);  // inside
    project->addCoding(6, 4, 3, 1, 110, 10);  // another question
    project->addCoding(7, 4, 9, 2, 110, 10);  // another source
    project->addCoding(8, 77, 3, 2, 110, 10); // its motif is missing

    const auto window = project->field(
        "{ highlightQueryListWithOffset(questionId: 2, sourceId: 3, sourceOffset: 100, "
        "sourceLength: 50) { id start length color motifId sourceId questionId } }",
        "highlightQueryListWithOffset");
    EXPECT_EQ(ranges(window),
              (std::vector<std::vector<std::int64_t>>{{1, 0, 20}, {5, 10, 10}, {2, 40, 10}}));
    EXPECT_EQ(window.at(0).at("color"), "#00ff00");
    EXPECT_EQ(window.at(0).at("sourceId"), 3);

    // The whole text: every coding unchanged, by start and then by end.
    project->addCoding(9, 4, 3, 2, 90, 10);
    const auto whole
        = project->field("{ highlightQueryListWithOffset(questionId: 2, sourceId: 3, sourceOffset: 0, "
                         "sourceLength: 100000) { id start length } }",
                         "highlightQueryListWithOffset");
    EXPECT_EQ(ranges(whole), (std::vector<std::vector<std::int64_t>>{{4, 80, 20},
                                                                     {9, 90, 10},
                                                                     {1, 90, 30},
                                                                     {5, 110, 10},
                                                                     {2, 140, 30},
                                                                     {3, 150, 5}}));

    // Memos through the same window, with their texts.
    project->db().exec("insert into tbl_memo (\"memoId\", author, content, \"questionId\", "
                       "\"sourceId\", start, length) values (1, 'ann', 'a', 2, 3, 90, 30), "
                       "(2, 'ann', null, 2, 3, 150, 5), (3, 'ann', 'c', 2, 3, 140, 30)");
    const auto memos
        = project->field("{ memoQueryListWithOffset(questionId: 2, sourceId: 3, sourceOffset: 100, "
                         "sourceLength: 50) { id start length content } }",
                         "memoQueryListWithOffset");
    EXPECT_EQ(ranges(memos), (std::vector<std::vector<std::int64_t>>{{1, 0, 20}, {3, 40, 10}}));
    EXPECT_EQ(memos.at(0).at("content"), "a");
}

TEST_P(CodingQueries, ByIdAndFilteredLists)
{
    project->addMotif(4, "#00ff00");
    project->addMotif(5, "#0000ff");
    project->addCoding(0, 4, 3, 2, 1, 1);
    project->addCoding(12, 5, 3, 2, 5, 5, "bob");
    project->addCoding(11, 4, 3, 2, 0, 4);
    project->addCoding(13, 4, 3, 1, 0, 4);
    project->addCoding(14, 99, 3, 2, 0, 4); // its motif is missing

    auto coding = project->field("{ highlightQueryById(id: 11) { id author start length color "
                                 "timestamp } }",
                                 "highlightQueryById");
    EXPECT_EQ(coding.at("id"), 11);
    EXPECT_EQ(coding.at("author"), "ann");
    EXPECT_EQ(coding.at("color"), "#00ff00");
    EXPECT_NE(coding.at("timestamp"), "0001-01-01T00:00:00Z");

    const json::value zero = json::parse(R"({"id":0,"author":"","color":"","motifId":0})");
    EXPECT_EQ(project->field("{ highlightQueryById(id: 0) { id author color motifId } }",
                             "highlightQueryById"),
              zero);
    EXPECT_EQ(project->field("{ highlightQueryById(id: 500) { id author color motifId } }",
                             "highlightQueryById"),
              zero);
    // A coding whose motif is missing is still found, without colour.
    EXPECT_EQ(project->field("{ highlightQueryById(id: 14) { id author color motifId } }",
                             "highlightQueryById"),
              json::parse(R"({"id":14,"author":"ann","color":"","motifId":99})"));

    // 0 and the empty text filter nothing; lists come by id, codings of missing motifs left out.
    auto list = project->field("{ highlightQueryList(start: 0, author: \"\") { id } }",
                               "highlightQueryList");
    EXPECT_EQ(ids(list), (std::set<std::int64_t>{0, 11, 12, 13}));
    list = project->field("{ highlightQueryList(sourceId: 3, questionId: 2) { id start length "
                          "color } }",
                          "highlightQueryList");
    EXPECT_EQ(ranges(list),
              (std::vector<std::vector<std::int64_t>>{{0, 1, 1}, {11, 0, 4}, {12, 5, 5}}));
    EXPECT_EQ(list.at(2).at("color"), "#0000ff");
    list = project->field("{ highlightQueryList(author: \"bob\", motifId: 5) { id } }",
                          "highlightQueryList");
    EXPECT_EQ(ids(list), (std::set<std::int64_t>{12}));

    project->db().exec("insert into tbl_memo (\"memoId\", author, content, \"questionId\", "
                       "\"sourceId\", start, length) values (2, 'ann', null, 1, 3, 0, 5), "
                       "(1, 'bob', 'x', 1, 3, 7, 5)");
    auto memo = project->field("{ memoQueryById(id: 2) { id content author } }", "memoQueryById");
    EXPECT_EQ(memo, json::parse(R"({"id":2,"content":null,"author":"ann"})"));
    memo = project->field("{ memoQueryById(id: 9) { id content } }", "memoQueryById");
    EXPECT_EQ(memo, json::parse(R"({"id":0,"content":null})"));
    auto memos = project->field("{ memoQueryList(sourceId: 3, length: 5, start: 0) { id } }",
                                "memoQueryList");
    EXPECT_EQ(memos, json::parse(R"([{"id":1},{"id":2}])"));
    memos = project->field("{ memoQueryList(author: \"bob\") { id content } }", "memoQueryList");
    EXPECT_EQ(memos, json::parse(R"([{"id":1,"content":"x"}])"));
}

TEST_P(CodingQueries, CodingsOfAMotifSet)
{
    project->addMotif(4, "#00ff00");
    project->addMotif(7, "#ff0000");
    project->addMotif(8, "#0000ff");
    project->addCoding(1, 4, 3, 2, 0, 5);
    project->addCoding(2, 7, 3, 2, 5, 5);
    project->addCoding(3, 8, 3, 2, 5, 5);
    project->addCoding(4, 7, 3, 1, 5, 5);

    const struct
    {
        const char *motifIds;
        std::set<std::int64_t> expected;
    } cases[] = {
        {"4,7", {1, 2}},    {" 4 , 7,7 ", {1, 2}},
        {"8", {3}},         {"", {}},
        {"4;7", {}},        {"4,", {}},
        {"4,x", {}},        {"99999999999999999999", {}},
        {"4) or (1=1", {}}, {"4 or 1=1 --", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.motifIds);
        const auto list
            = project->field(std::string(
                                 "{ highlightQueryListBySourceQuestionAndMotifs(sourceId: 3, "
                                 "questionId: 2, motifIds: ")
                                 + json::serialize(json::value(c.motifIds)) + ") { id color } }",
                             "highlightQueryListBySourceQuestionAndMotifs");
        EXPECT_EQ(ids(list), c.expected);
    }

    // More ids than one statement takes.
    std::string many = "4";
    for (int id = 1000; id < 2300; ++id)
        many += "," + std::to_string(id);
    many += ",8";
    const auto list = project->field(
        "{ highlightQueryListBySourceQuestionAndMotifs(sourceId: 3, questionId: 2, motifIds: \""
            + many + "\") { id } }",
        "highlightQueryListBySourceQuestionAndMotifs");
    EXPECT_EQ(ids(list), (std::set<std::int64_t>{1, 3}));
}

TEST_P(CodingQueries, OverlapCountsPairsThatShareACharacter)
{
    project->addCoding(1, 1, 3, 2, 0, 10);
    project->addCoding(2, 2, 3, 2, 10, 10);
    const auto overlap = [this](int a, int b) {
        return project
            ->field("{ highlightOverlapCount(motifId1: " + std::to_string(a)
                        + ", motifId2: " + std::to_string(b) + ") }",
                    "highlightOverlapCount")
            .as_int64();
    };
    EXPECT_EQ(overlap(1, 2), 0); // touching ranges
    project->db().exec("update tbl_highlight set start = 9, length = 11 where \"highlightId\" = 2");
    EXPECT_EQ(overlap(1, 2), 1);
    EXPECT_EQ(overlap(2, 1), 1);

    // Every pair counts; other texts never pair; a motif with itself pairs each coding too.
    project->addCoding(3, 2, 3, 2, 5, 2);
    project->addCoding(4, 2, 3, 1, 0, 10);
    project->addCoding(5, 2, 4, 2, 0, 10);
    EXPECT_EQ(overlap(1, 2), 2);
    EXPECT_EQ(overlap(1, 1), 1);
    EXPECT_EQ(overlap(1, 3), 0);
}

TEST_P(CodingQueries, CriteriaSelectCodingsOfOneMotif)
{
    const bool postgres = GetParam() == Backend::Postgres;
    project->addMotif(4, "#00ff00", "ann");
    project->addMotif(5, "#0000ff", "bob");
    // Sources 1..3 with an age (key 1) and a city (key 2).
    project->db().exec("insert into tbl_source (\"sourceId\", title) values (1, 'a'), (2, 'b'), "
                       "(3, 'c')");
    project->db().exec("insert into tbl_source_metadata_value (\"valueId\", \"keyId\", value) "
                       "values (10, 1, '25'), (11, 1, '31'), (12, 1, '40.5'), (20, 2, 'Rome'), "
                       "(21, 2, 'Oslo')");
    project->db().exec("insert into tbl_source_metadata (\"metadataId\", \"keyId\", \"sourceId\", "
                       "\"valueId\") values (1, 1, 1, 10), (2, 1, 2, 11), (3, 1, 3, 12), "
                       "(4, 2, 1, 20), (5, 2, 2, 21), (6, 2, 3, 21)");
    project->db().exec("insert into tbl_level_motif (id, level, \"motifId\") values (1, 7, 4), "
                       "(2, 8, 4)");
    project->addCoding(1, 4, 1, 1, 0, 5, "ann");
    project->addCoding(2, 4, 2, 1, 0, 5, "bob");
    project->addCoding(3, 4, 3, 1, 0, 5, "ann");
    project->addCoding(4, 5, 3, 1, 0, 5, "ann");
    project->addCoding(5, 4, 9, 1, 0, 5, "ann"); // a source without metadata
    // Times as the files hold them: SQLite text with the offset, PostgreSQL in its session zone.
    const auto setTime = [&](int id, const std::string &time) {
        project->db().exec("update tbl_highlight set timestamp = ? where \"highlightId\" = ?",
                           {postgres ? time : time + "+00:00", id});
    };
    setTime(1, "2024-05-09 10:00:00");
    setTime(2, "2024-05-10 00:30:00");
    setTime(3, "2024-05-10 23:59:59.5");
    setTime(4, "2024-05-10 12:00:00");
    setTime(5, "2024-05-11 08:00:00");

    const struct
    {
        const char *arguments;
        std::set<std::int64_t> expected;
    } cases[] = {
        {"", {1, 2, 3, 5}},
        {"fieldName: \"value\", operator: \">\"", {1, 2, 3, 5}},
        {"fieldName: \"\", operator: \"=\", value: \"x\"", {1, 2, 3, 5}},
        {"fieldName: \"value\", operator: \">\", value: \"30\", keyId: 1", {2, 3}},
        {"fieldName: \"value\", operator: \"<=\", value: \"31\", keyId: 1", {1, 2}},
        {"fieldName: \"value\", operator: \">\", value: \".5e1\", keyId: 1", {}},
        {"fieldName: \"value\", operator: \">\", value: \"thirty\", keyId: 1", {}},
        {"fieldName: \"value\", operator: \"=\", value: \"Oslo\", keyId: 2", {2, 3}},
        {"fieldName: \"value\", operator: \"!=\", value: \"Oslo\", keyId: 2", {1}},
        {"fieldName: \"highlightAuthor\", operator: \"=\", value: \"bob\"", {2}},
        {"fieldName: \"motifAuthor\", operator: \"=\", value: \"ann\"", {1, 2, 3, 5}},
        {"fieldName: \"motifAuthor\", operator: \"=\", value: \"bob\"", {}},
        {"fieldName: \"level\", operator: \"=\", value: \"7\"", {1, 2, 3, 5}},
        {"fieldName: \"level\", operator: \"!=\", value: \"7\"", {1, 2, 3, 5}},
        {"fieldName: \"sourceId\", operator: \"=\", value: \"2\"", {2}},
        {"fieldName: \"sourceId\", operator: \">=\", value: \"2\"", {2, 3, 5}},
        {"fieldName: \"highlightDate\", operator: \"=\", value: \"2024-05-10\"", {2}},
        {"fieldName: \"highlightDate\", operator: \"!=\", value: \"2024-05-10\"", {1, 3, 5}},
        {"fieldName: \"highlightDate\", operator: \">\", value: \"2024-05-10\"", {3, 5}},
        {"fieldName: \"highlightDate\", operator: \"<\", value: \"2024-05-10\"", {1}},
        {"fieldName: \"highlightDate\", operator: \">=\", value: \"2024-05-10\"", {2, 3, 5}},
        {"fieldName: \"highlightDate\", operator: \"<=\", value: \"2024-05-10\"", {1, 2}},
        // Names and operators outside the lists, and attempts to reach the SQL.
        {"fieldName: \"nosuchcolumn\", operator: \"=\", value: \"1\"", {}},
        {"fieldName: \"sourceId = 2 or 1\", operator: \"=\", value: \"1\"", {}},
        {"fieldName: \"sourceId\", operator: \"= 1 or 1 =\", value: \"1\"", {}},
        {"fieldName: \"sourceId\", operator: \"like\", value: \"1\"", {}},
        {"fieldName: \"highlightAuthor\", operator: \"=\", value: \"x' or '1'='1\"", {}},
        {"fieldName: \"value\", operator: \">\", value: \"1 or 1=1\", keyId: 1", {}},
        {"fieldName: \"highlightDate\", operator: \"=\", value: \"2024-05-10' or '1'='1\"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const json::value result = project->run(
            std::string("{ highlightQueryListWithCriteria(motifId: 4") + (*c.arguments ? ", " : "")
            + c.arguments + ") { id color } }");
        const auto &list = result.at("data").at("highlightQueryListWithCriteria");
        ASSERT_TRUE(list.is_array()) << result;
        EXPECT_EQ(ids(list), c.expected);
        EXPECT_EQ(list.as_array().size(), c.expected.size()) << "each coding once";
    }
    EXPECT_EQ(project->count("tbl_highlight"), 5);
    EXPECT_EQ(project->count("tbl_source_metadata"), 6);
}

TEST_P(CodingQueries, CountersAndTextArgumentsThatLookLikeSql)
{
    EXPECT_EQ(project->field("{ memoMaxId(next: true) }", "memoMaxId"), 1);
    EXPECT_EQ(project->field("{ memoMaxId(next: true) }", "memoMaxId"), 2);
    const json::value missing = project->run("{ memoMaxId }");
    EXPECT_TRUE(missing.as_object().contains("errors")) << missing;
    EXPECT_EQ(project->field("{ memoMaxId(next: false) }", "memoMaxId"), 2);

    project->addMotif(4, "#00ff00");
    project->addCoding(1, 4, 3, 2, 0, 5);
    project->db().exec("insert into tbl_memo (\"memoId\", author, content) values (1, 'ann', 'x')");
    for (const char *text : {"' or '1'='1", "ann' --", "\"; drop table tbl_highlight; --",
                             "x'); delete from tbl_memo; --"}) {
        SCOPED_TRACE(text);
        const std::string literal = json::serialize(json::value(text));
        EXPECT_EQ(project->field("{ highlightQueryList(author: " + literal + ") { id } }",
                                 "highlightQueryList"),
                  json::array());
        EXPECT_EQ(project->field("{ memoQueryList(author: " + literal + ") { id } }",
                                 "memoQueryList"),
                  json::array());
    }
    EXPECT_EQ(project->count("tbl_highlight"), 1);
    EXPECT_EQ(project->count("tbl_memo"), 1);
}

TEST_P(CodingQueries, RefusedWithoutReadRight)
{
    project->userEnv().user().setAccessRight("");
    const json::value result = project->run(
        "{ highlightQueryById(id: 1) { id } highlightQueryList { id } memoQueryById(id: 1) { id } "
        "memoQueryList { id } highlightOverlapCount(motifId1: 1, motifId2: 2) "
        "highlightQueryListWithOffset(questionId: 1, sourceId: 1, sourceOffset: 0, "
        "sourceLength: 5) { id } memoQueryListWithOffset(questionId: 1, sourceId: 1, "
        "sourceOffset: 0, sourceLength: 5) { id } highlightQueryListBySourceQuestionAndMotifs("
        "sourceId: 1, questionId: 1, motifIds: \"1\") { id } highlightQueryListWithCriteria("
        "motifId: 1) { id } highlightMaxId(next: true) memoMaxId(next: true) }");
    EXPECT_FALSE(result.as_object().contains("errors")) << result;
    for (const auto &entry : result.at("data").as_object())
        EXPECT_TRUE(entry.value().is_null()) << entry.key();
    project->userEnv().user().setAccessRight("read");
    EXPECT_EQ(project->field("{ highlightMaxId(next: false) }", "highlightMaxId"), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CodingQueries,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

} // namespace
} // namespace tessaro::testing
