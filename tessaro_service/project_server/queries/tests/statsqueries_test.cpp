// The coding statistics and the motif queries, run in process against a real project on both
// database kinds.

#include "highlightcriterion.h"
#include "serviceproject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace tessaro::testing;
namespace json = boost::json;

namespace {

class Statistics : public ::testing::TestWithParam<Backend>
{};

// (motifId, author, len, count, totalLen) of each row, in answer order.
using CoverageRow = std::tuple<std::int64_t, std::string, std::int64_t, std::int64_t, std::int64_t>;

std::vector<CoverageRow> coverage(const json::value &list)
{
    std::vector<CoverageRow> rows;
    for (const json::value &row : list.as_array())
        rows.emplace_back(integerAt(row, "motifId"), std::string(row.at("author").as_string()),
                          integerAt(row, "len"), integerAt(row, "count"),
                          integerAt(row, "totalLen"));
    return rows;
}

const char CoverageRequest[]
    = "{ maxHighlightsCount "
      "byAuthor: highlightsCoverageByAuthor { motifId author len count totalLen } "
      "byMotif: highlightsCoverageByMotif { motifId author len count totalLen } "
      "byBoth: highlightsCoverageByMotifAndAuthor { motifId author len count totalLen } }";

} // namespace

TEST_P(Statistics, CoverageOfAnEmptyProject)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    project.motif(1);
    project.motif(2);
    const json::value data = project.data(CoverageRequest);
    EXPECT_EQ(data.at("maxHighlightsCount"), 0);
    EXPECT_TRUE(data.at("byAuthor").as_array().empty());
    EXPECT_TRUE(data.at("byBoth").as_array().empty());
    EXPECT_EQ(coverage(data.at("byMotif")),
              (std::vector<CoverageRow>{{1, "", 0, 0, 0}, {2, "", 0, 0, 0}}));
}

TEST_P(Statistics, CoverageByAuthorAndByMotif)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    project.motif(7);
    project.motif(8);
    project.motif(9); // no codings
    project.coding(1, 7, 1, 1, 0, 10, std::string("A"));
    project.coding(2, 7, 1, 1, 20, 5, std::string("A"));
    project.coding(3, 8, 2, 1, 0, 20, std::string("B"));

    json::value data = project.data(CoverageRequest);
    EXPECT_EQ(data.at("maxHighlightsCount"), 2);
    EXPECT_EQ(coverage(data.at("byAuthor")),
              (std::vector<CoverageRow>{{0, "B", 20, 1, 35}, {0, "A", 15, 2, 35}}));
    EXPECT_EQ(coverage(data.at("byBoth")),
              (std::vector<CoverageRow>{{7, "A", 15, 2, 15}, {8, "B", 20, 1, 20}}));
    EXPECT_EQ(coverage(data.at("byMotif")),
              (std::vector<CoverageRow>{{7, "", 15, 2, 0}, {8, "", 20, 1, 0}, {9, "", 0, 0, 0}}));

    // A missing author and an empty one are two rows; codings of a missing motif (40) count
    // everywhere except in the per-motif list.
    project.coding(4, 7, 1, 1, 40, 3, std::nullopt);
    project.coding(5, 7, 1, 1, 50, 2, std::string());
    for (int id = 6; id <= 8; ++id)
        project.coding(id, 40, 1, 1, 60, 1, std::string("A"));
    data = project.data(CoverageRequest);
    EXPECT_EQ(data.at("maxHighlightsCount"), 4);
    EXPECT_EQ(coverage(data.at("byAuthor")), (std::vector<CoverageRow>{{0, "B", 20, 1, 43},
                                                                       {0, "A", 18, 5, 43},
                                                                       {0, "[UNKNOWN]", 3, 1, 43},
                                                                       {0, "", 2, 1, 43}}));
    EXPECT_EQ(coverage(data.at("byBoth")), (std::vector<CoverageRow>{{7, "A", 15, 2, 20},
                                                                     {7, "[UNKNOWN]", 3, 1, 20},
                                                                     {7, "", 2, 1, 20},
                                                                     {8, "B", 20, 1, 20},
                                                                     {40, "A", 3, 3, 3}}));
    EXPECT_EQ(coverage(data.at("byMotif")),
              (std::vector<CoverageRow>{{7, "", 20, 4, 0}, {8, "", 20, 1, 0}, {9, "", 0, 0, 0}}));
}

TEST_P(Statistics, QuoteCountsIncludeChildrenAndGrandchildren)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    // 1 > 2 > 3 with 1, 2 and 3 codings; 10 has children 11 (no children, 1 coding) and 12
    // (4 codings) whose children 13, 14, 15 have 1 coding each, so the hierarchy repeats 12.
    project.motif(1);
    project.motif(2, 1);
    project.motif(3, 2);
    project.motif(10);
    project.motif(11, 10);
    project.motif(12, 10);
    for (int id : {13, 14, 15})
        project.motif(id, 12);
    project.motif(20); // no codings at all
    int coding = 0;
    auto code = [&](std::int64_t motif, int times) {
        for (int i = 0; i < times; ++i) {
            ++coding;
            project.coding(coding, motif, 1, 1, coding, 1);
        }
    };
    code(1, 1);
    code(2, 2);
    code(3, 3);
    code(11, 1);
    code(12, 4);
    for (int id : {13, 14, 15})
        code(id, 1);

    const json::value data = project.data("{ quoteCountsInMotifsQueryList { key value subvalue } }");
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> counts;
    for (const json::value &row : data.at("quoteCountsInMotifsQueryList").as_array())
        counts[integerAt(row, "key")] = {integerAt(row, "value"), integerAt(row, "subvalue")};
    const std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> expected
        = {{1, {1, 6}},  {2, {2, 5}},  {3, {3, 3}},  {10, {0, 8}}, {11, {1, 1}},
           {12, {4, 7}}, {13, {1, 1}}, {14, {1, 1}}, {15, {1, 1}}, {20, {0, 0}}};
    EXPECT_EQ(counts, expected);
}

TEST_P(Statistics, OverviewPerSourceCountsEachCodingOnce)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    project.motif(1);
    project.motif(2);
    project.source(1, "Interview");
    project.source(2, "Other");
    // Motif 1 is in two groups and source 1 has three metadata links: the criteria view lists
    // each coding of motif 1 in source 1 six times.
    project.group(1, 1, 1);
    project.group(2, 2, 1);
    for (int link = 1; link <= 3; ++link)
        project.metadata(link, 1, link, link);
    project.coding(1, 1, 1, 1, 0, 5);
    project.coding(2, 1, 1, 2, 0, 5); // another question of the same source
    for (int id = 3; id <= 5; ++id)
        project.coding(id, 2, 1, 1, id, 5);
    project.coding(6, 2, 2, 1, 0, 5); // source 2 has no coding of motif 1
    project.coding(7, 1, 3, 1, 0, 5); // a source without a row

    const json::value data = project.data("{ highlightsOverviewPerSourceForMotif(id: 1) "
                                          "{ motifHighlights sourceHighlights sourceTitle } }");
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> rows;
    for (const json::value &row : data.at("highlightsOverviewPerSourceForMotif").as_array())
        rows[std::string(row.at("sourceTitle").as_string())] = {integerAt(row, "motifHighlights"),
                                                                integerAt(row, "sourceHighlights")};
    const std::map<std::string, std::pair<std::int64_t, std::int64_t>> expected
        = {{"Interview", {2, 5}}, {"", {1, 1}}};
    EXPECT_EQ(rows, expected);

    EXPECT_TRUE(project.data("{ highlightsOverviewPerSourceForMotif { sourceTitle } }")
                    .at("highlightsOverviewPerSourceForMotif")
                    .is_null());
}

TEST_P(Statistics, MotifChildrenAndOverlaps)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    // 1 has children 2 and 3; 3 has child 4.
    project.motif(1);
    project.motif(2, 1);
    project.motif(3, 1);
    project.motif(4, 3);
    project.motif(5);
    // In source 1, question 1: codings of 1 and 2 overlap; two codings of 3 overlap each
    // other. A coding of 4 covers the range of 1's coding but in question 2; one of 5 in source 2.
    project.coding(1, 1, 1, 1, 0, 10);
    project.coding(2, 2, 1, 1, 5, 10);
    project.coding(3, 3, 1, 1, 30, 10);
    project.coding(4, 3, 1, 1, 35, 10);
    project.coding(5, 4, 1, 2, 0, 10);
    project.coding(6, 5, 2, 1, 0, 10);

    const json::value data = project.data(
        "{ c1: motifHasChildren(parentMotifId: 1) c3: motifHasChildren(parentMotifId: 3) "
        "c4: motifHasChildren(parentMotifId: 4) "
        "o1: motifOverlapCount(id: 1) o2: motifOverlapCount(id: 2) o3: motifOverlapCount(id: 3) "
        "o4: motifOverlapCount(id: 4) motifIdsForMotifsWithOverlap }");
    EXPECT_EQ(data.at("c1"), 2);
    EXPECT_EQ(data.at("c3"), 1);
    EXPECT_EQ(data.at("c4"), 0);
    EXPECT_EQ(data.at("o1"), 1);
    EXPECT_EQ(data.at("o2"), 1);
    EXPECT_EQ(data.at("o3"), 0);
    EXPECT_EQ(data.at("o4"), 0);
    EXPECT_EQ(data.at("motifIdsForMotifsWithOverlap"), json::parse("[1, 2, 3]"));
}

namespace {

// The ids of each motif's codings, in motif order: "1:[..] 2:[..]".
std::string codingsPerMotif(const json::value &motifs)
{
    std::string text;
    for (const json::value &motif : motifs.as_array()) {
        text += (text.empty() ? "" : " ") + std::to_string(integerAt(motif, "id")) + ":"
                + json::serialize(json::value_from(integers(motif.at("highlights"), "id")));
    }
    return text;
}

} // namespace

TEST_P(Statistics, MotifListWithCriteria)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    project.motif(1, -1, "ann", "2019-01-01T10:00:00Z");
    project.motif(2, -1, "bob", "2019-06-01T10:00:00Z");
    project.motif(3);
    project.group(1, 1, 1);
    project.group(2, 2, 1);
    project.metadataKey(1, "age");
    project.metadataKey(2, "city");
    project.metadataValue(1, 1, "25");
    project.metadataValue(2, 1, "40");
    project.metadataValue(3, 2, "Bern");
    project.metadataValue(4, 2, "old");
    project.source(1, "S1");
    project.source(2, "S2");
    project.metadata(1, 1, 1, 1); // source 1: age 25, city Bern
    project.metadata(2, 1, 2, 3);
    project.metadata(3, 2, 1, 2); // source 2: age 40, city "old"
    project.metadata(4, 2, 2, 4);
    project.coding(1, 1, 1, 1, 0, 5, std::string("ann"), "2019-03-04T10:00:00Z");
    project.coding(2, 1, 2, 1, 0, 5, std::string("bob"), "2019-03-05T00:30:00Z");
    project.coding(3, 2, 1, 1, 0, 5, std::string("ann"), "2019-03-05T23:00:00Z");
    project.coding(4, 2, 2, 1, 0, 5, std::string("bob"), "2019-03-06T10:00:00Z");
    project.coding(5, 9, 1, 1, 0, 5); // its motif does not exist

    struct Case
    {
        const char *arguments;
        const char *expected;
    };
    const Case cases[] = {
        {"", "1:[1,2] 2:[3,4] 3:[]"},
        {"(fieldName: \"highlightAuthor\", operator: \"=\", value: \"bob\")", "1:[2] 2:[4] 3:[]"},
        {"(fieldName: \"motifAuthor\", operator: \"!=\", value: \"ann\")", "1:[] 2:[3,4] 3:[]"},
        {"(fieldName: \"level\", operator: \"=\", value: \"2\")", "1:[1,2] 2:[] 3:[]"},
        {"(fieldName: \"sourceId\", operator: \"=\", value: \"2\")", "1:[2] 2:[4] 3:[]"},
        {"(fieldName: \"value\", operator: \">\", value: \"30\", keyId: 1)", "1:[2] 2:[4] 3:[]"},
        {"(fieldName: \"value\", operator: \"<=\", value: \"30\", keyId: 1)", "1:[1] 2:[3] 3:[]"},
        // Without the key, "old" and "Bern" count as 0, so every source has a value below 30.
        {"(fieldName: \"value\", operator: \"<\", value: \"30\")", "1:[1,2] 2:[3,4] 3:[]"},
        {"(fieldName: \"value\", operator: \"=\", value: \"Bern\", keyId: 2)", "1:[1] 2:[3] 3:[]"},
        {"(fieldName: \"value\", operator: \"!=\", value: \"Bern\", keyId: 2)", "1:[2] 2:[4] 3:[]"},
        {"(fieldName: \"highlightDate\", operator: \"=\", value: \"2019-03-05\")",
         "1:[2] 2:[3] 3:[]"},
        {"(fieldName: \"highlightDate\", operator: \"!=\", value: \"2019-03-05\")",
         "1:[1] 2:[4] 3:[]"},
        {"(fieldName: \"highlightDate\", operator: \"<\", value: \"2019-03-05\")",
         "1:[1] 2:[] 3:[]"},
        {"(fieldName: \"highlightDate\", operator: \">=\", value: \"2019-03-05\")",
         "1:[2] 2:[3,4] 3:[]"},
        {"(fieldName: \"highlightDate\", operator: \">\", value: \"2019-03-05\")",
         "1:[] 2:[4] 3:[]"},
        {"(fieldName: \"highlightDate\", operator: \"<=\", value: \"2019-03-05\")",
         "1:[1,2] 2:[3] 3:[]"},
        {"(fieldName: \"motifDate\", operator: \">\", value: \"2019-03-01\", keyId: 1)",
         "1:[] 2:[3,4] 3:[]"},
        {"(fieldName: \"sourceId\", operator: \">\", value: \"1.5\")", "1:[2] 2:[4] 3:[]"},
        // A number column against a text that is no number: nothing is equal, everything differs.
        {"(fieldName: \"sourceId\", operator: \"=\", value: \"abc\")", "1:[] 2:[] 3:[]"},
        {"(fieldName: \"sourceId\", operator: \"!=\", value: \"abc\")", "1:[1,2] 2:[3,4] 3:[]"},
        // Ordering operators need a number; unknown columns and operators select nothing.
        {"(fieldName: \"value\", operator: \">\", value: \"thirty\", keyId: 1)", "1:[] 2:[] 3:[]"},
        {"(fieldName: \"title\", operator: \"=\", value: \"x\")", "1:[] 2:[] 3:[]"},
        {"(fieldName: \"highlightAuthor\", operator: \"like\", value: \"%\")", "1:[] 2:[] 3:[]"},
        {"(fieldName: \"highlightAuthor\", operator: \"=\", value: \"x' or '1'='1\")",
         "1:[] 2:[] 3:[]"},
        // Without a field name the other arguments play no part.
        {"(operator: \">\", value: \"abc\", keyId: 7)", "1:[1,2] 2:[3,4] 3:[]"},
        {"(fieldName: \"\", operator: \"=\", value: \"\", keyId: 7)", "1:[1,2] 2:[3,4] 3:[]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const json::value data = project.data(
            std::string("{ motifQueryListWithHighlightsAndCriteria") + c.arguments
            + " { id highlights { id author questionId motifId sourceId start length timestamp "
              "color } } }");
        EXPECT_EQ(codingsPerMotif(data.at("motifQueryListWithHighlightsAndCriteria")), c.expected);
    }

    // Each coding carries its stored fields and its motif's colour.
    const json::value motifs
        = project
              .data(
                  "{ motifQueryListWithHighlightsAndCriteria(fieldName: \"sourceId\", operator: \"=\", "
                  "value: \"1\") { id color highlights { id author questionId motifId sourceId start "
                  "length timestamp color } } }")
              .at("motifQueryListWithHighlightsAndCriteria");
    const json::value &first = motifs.at(0).at("highlights").at(0);
    EXPECT_EQ(first, json::parse(R"({"id":1,"author":"ann","questionId":1,"motifId":1,
        "sourceId":1,"start":0,"length":5,"timestamp":"2019-03-04T10:00:00Z","color":"#000001"})"))
        << json::serialize(first);

    // A field name with an operator but no value answers null.
    const json::value result = project.run(
        "{ motifQueryListWithHighlightsAndCriteria(fieldName: \"sourceId\", operator: \"=\") "
        "{ id } }");
    EXPECT_TRUE(result.at("data").at("motifQueryListWithHighlightsAndCriteria").is_null());
    EXPECT_FALSE(result.as_object().contains("errors"));
}

TEST_P(Statistics, ClosedConnectionReadsNothing)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    project.motif(1);
    project.coding(1, 1, 1, 1, 0, 5);
    project.userEnv().disconnect();
    const json::value result = project.run(
        "{ maxHighlightsCount highlightsCoverageByAuthor { len } "
        "highlightsCoverageByMotif { len } "
        "highlightsCoverageByMotifAndAuthor { len } "
        "highlightsOverviewPerSourceForMotif(id: 1) { sourceTitle } "
        "quoteCountsInMotifsQueryList { key } motifHasChildren(parentMotifId: 1) "
        "motifOverlapCount(id: 1) motifIdsForMotifsWithOverlap "
        "motifQueryListWithHighlightsAndCriteria { id } sourceCodedLengthById { id } "
        "questionAnswerWithQuestionQueryList { id } sourceMetadataListForReport(sourceId: 1) "
        "{ id } sourceMetadataOverviewForKeyId(keyId: 1) { id } "
        "sourceMetadataOverviewForKeyAndMotifsId(keyId: 1, motifIds: [1]) { id } }");
    EXPECT_FALSE(result.as_object().contains("errors")) << json::serialize(result);
    for (const auto &field : result.at("data").as_object())
        EXPECT_TRUE(field.value().is_null()) << field.key();
    EXPECT_EQ(result.at("data").as_object().size(), 15u);
}

TEST(HighlightCriterion, NumbersAreDecimalsWithOptionalSignAndPoint)
{
    for (const char *number : {"30", "+3", "-0.5", "3.", ".5", "007"})
        EXPECT_TRUE(tessaro::HighlightCriterion::isNumber(number)) << number;
    for (const char *text : {"", ".", "+", "-.", "1e5", " 3", "3 ", "1.2.3", "0x10", "thirty"})
        EXPECT_FALSE(tessaro::HighlightCriterion::isNumber(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(Backends, Statistics,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         tessaro::models::testing::backendName);
