// Coded lengths, answers with their questions and the metadata report and overviews, run in
// process against a real project on both database kinds.

#include "serviceproject.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

using namespace tessaro::testing;
namespace json = boost::json;

namespace {

class Reports : public ::testing::TestWithParam<Backend>
{};

std::map<std::int64_t, std::int64_t> codedLengths(const json::value &list)
{
    std::map<std::int64_t, std::int64_t> lengths;
    for (const json::value &row : list.as_array())
        lengths[integerAt(row, "id")] = integerAt(row, "coded_length");
    return lengths;
}

} // namespace

TEST_P(Reports, CodedLengthCountsCoveredCharacters)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    struct Range
    {
        std::int64_t question, start, length;
    };
    struct Case
    {
        const char *name;
        std::vector<Range> codings;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"overlapping and apart", {{1, 0, 10}, {1, 5, 10}, {1, 20, 5}}, 20},
        {"nested", {{1, 0, 10}, {1, 2, 2}}, 10},
        {"touching", {{1, 0, 5}, {1, 5, 3}}, 8},
        {"same range twice", {{1, 3, 6}, {1, 3, 6}}, 6},
        {"chain beyond the first run", {{1, 0, 10}, {1, 2, 2}, {1, 3, 9}}, 12},
        {"empty coding", {{1, 4, 0}}, 0},
        // Texts of different answers never overlap: each answer adds its own characters.
        {"two answers from the same offset", {{1, 0, 4}, {2, 0, 7}}, 11},
        {"two answers", {{1, 0, 10}, {2, 5, 10}, {2, 12, 10}}, 27},
    };
    std::int64_t nextId = 0;
    std::map<std::int64_t, std::int64_t> expected;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::int64_t source = static_cast<std::int64_t>(i) + 1;
        for (const Range &range : cases[i].codings) {
            ++nextId;
            project.coding(nextId, 1 + nextId % 3, source, range.question, range.start,
                           range.length);
        }
        expected[source] = cases[i].expected;
    }
    project.source(100, "no codings");

    const std::map<std::int64_t, std::int64_t> all = codedLengths(
        project.data("{ sourceCodedLengthById { id coded_length } }").at("sourceCodedLengthById"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::int64_t source = static_cast<std::int64_t>(i) + 1;
        EXPECT_EQ(all.count(source) ? all.at(source) : -1, expected[source]);
        const json::value one = project
                                    .data("{ sourceCodedLengthById(id: " + std::to_string(source)
                                          + ") { id coded_length } }")
                                    .at("sourceCodedLengthById");
        EXPECT_EQ(codedLengths(one),
                  (std::map<std::int64_t, std::int64_t>{{source, expected[source]}}));
    }
    EXPECT_EQ(all.size(), cases.size());
    EXPECT_TRUE(project.data("{ sourceCodedLengthById(id: 100) { id } }")
                    .at("sourceCodedLengthById")
                    .as_array()
                    .empty());
}

// With the answers' plain-text lengths, which only the application knows, each coding is cut to
// its answer's text: characters past the end, or before the start, are not counted.
TEST_P(Reports, CodedLengthCountsOnlyCharactersOfTheText)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    struct Range
    {
        std::int64_t question, start, length;
    };
    struct Case
    {
        const char *name;
        std::vector<Range> codings;
        std::int64_t expected;
    };
    // Every source's answer to question 1 has 10 characters, to question 2 has 4; question 3
    // has no answer.
    const std::vector<Case> cases = {
        {"inside the text", {{1, 2, 3}}, 3},
        {"past the end", {{1, 0, 20}}, 10},
        {"starting past the end", {{1, 12, 8}}, 0},
        {"before the start", {{1, -5, 8}}, 3},
        {"overlapping past the end", {{1, 6, 10}, {1, 8, 10}}, 4},
        {"each answer to its own length", {{1, 5, 10}, {2, 0, 10}}, 9},
        {"no answer at all", {{3, 0, 5}}, 0},
    };
    std::string lengths;
    std::int64_t nextId = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::int64_t source = static_cast<std::int64_t>(i) + 1;
        for (const Range &range : cases[i].codings)
            project.coding(++nextId, 1, source, range.question, range.start, range.length);
        lengths += "[" + std::to_string(source) + ", 1, 10], [" + std::to_string(source)
                   + ", 2, 4], ";
    }

    const std::map<std::int64_t, std::int64_t> clamped = codedLengths(
        project
            .data("{ sourceCodedLengthById(answerLengths: [" + lengths + "]) { id coded_length } }")
            .at("sourceCodedLengthById"));
    const std::map<std::int64_t, std::int64_t> unclamped = codedLengths(
        project.data("{ sourceCodedLengthById { id coded_length } }").at("sourceCodedLengthById"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::int64_t source = static_cast<std::int64_t>(i) + 1;
        EXPECT_EQ(clamped.count(source) ? clamped.at(source) : -1, cases[i].expected);
        const json::value one = project
                                    .data("{ sourceCodedLengthById(id: " + std::to_string(source)
                                          + ", answerLengths: [" + lengths
                                          + "]) { id coded_length } }")
                                    .at("sourceCodedLengthById");
        EXPECT_EQ(codedLengths(one),
                  (std::map<std::int64_t, std::int64_t>{{source, cases[i].expected}}));
    }
    // Without the lengths the service counts the codings as stored.
    EXPECT_EQ(unclamped.at(2), 20);
    EXPECT_EQ(project.error("{ sourceCodedLengthById(answerLengths: [[1, 1]]) { id } }"),
              "answerLengths must hold triples of source id, question id and length.");
    EXPECT_EQ(project.error("{ sourceCodedLengthById(answerLengths: [[1, null, 3]]) { id } }"),
              "answerLengths must not contain null.");
}

TEST_P(Reports, AnswersWithTheirQuestions)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    project.question(1, "Second asked", 2);
    project.question(2, "First asked", 1);
    project.question(3, "Third asked", 3);
    project.answer(1, 2, 1, "b");
    project.answer(2, 2, 2, "a");
    project.answer(3, 2, 3, "c");
    project.answer(4, 3, 1, "other source");
    project.answer(5, 2, 9, "question missing");

    auto answers = [&project](const std::string &arguments) {
        std::vector<std::tuple<std::int64_t, std::string, std::string>> rows;
        const json::value list = project
                                     .data("{ questionAnswerWithQuestionQueryList" + arguments
                                           + " { id answer question sourceId questionId } }")
                                     .at("questionAnswerWithQuestionQueryList");
        for (const json::value &row : list.as_array())
            rows.emplace_back(integerAt(row, "id"), std::string(row.at("answer").as_string()),
                              std::string(row.at("question").as_string()));
        return rows;
    };
    using Rows = std::vector<std::tuple<std::int64_t, std::string, std::string>>;
    EXPECT_EQ(answers("(sourceId: 2)"),
              (Rows{{2, "a", "First asked"}, {1, "b", "Second asked"}, {3, "c", "Third asked"}}));
    EXPECT_EQ(answers("(sourceId: 2, questionId: 3)"), (Rows{{3, "c", "Third asked"}}));
    EXPECT_EQ(answers("(answerId: 4, sourceId: -1)"), (Rows{{4, "other source", "Second asked"}}));
    EXPECT_EQ(answers("(sourceId: 0)"), Rows{});
    const Rows all = answers("(answerId: -1)");
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(std::get<2>(all.front()), "First asked");
    EXPECT_EQ(std::get<2>(all.back()), "Third asked");
}

TEST_P(Reports, MetadataOfOneSourceForTheReport)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    project.metadataKey(1, "age");
    project.metadataKey(2, "city");
    project.metadataValue(1, 1, "40");
    project.metadataValue(2, 2, "Zug");
    project.metadataValue(3, 2, "Bern");
    project.metadata(10, 1, 2, 2);
    project.metadata(11, 1, 2, 3);
    project.metadata(12, 1, 1, 1);
    project.metadata(13, 1, 3, 99); // neither key nor value exists
    project.metadata(14, 2, 1, 1);

    const json::value list
        = project
              .data("{ sourceMetadataListForReport(sourceId: 1) { id keyId valueId sourceId key "
                    "value author valueOccurrences } }")
              .at("sourceMetadataListForReport");
    std::vector<std::string> rows;
    for (const json::value &row : list.as_array())
        rows.push_back(std::to_string(integerAt(row, "id")) + " "
                       + std::string(row.at("key").as_string()) + "="
                       + std::string(row.at("value").as_string()));
    EXPECT_EQ(rows, (std::vector<std::string>{"12 age=40", "11 city=Bern", "10 city=Zug", "13 ="}));
    EXPECT_EQ(list.at(0), json::parse(R"({"id":12,"keyId":1,"valueId":1,"sourceId":1,"key":"age",
        "value":"40","author":"ann","valueOccurrences":0})"));

    EXPECT_TRUE(project.data("{ sourceMetadataListForReport { id } }")
                    .at("sourceMetadataListForReport")
                    .is_null());
}

TEST_P(Reports, OverviewOfTheValuesOfOneKey)
{
    ServiceProject project(GetParam());
    TESSARO_REQUIRE_SERVICE_PROJECT(project);
    // Four sources each carry one value of key 1, three of them V; W is carried by none.
    project.metadataKey(1, "group");
    project.metadataKey(2, "unused");
    project.metadataValue(1, 1, "V");
    project.metadataValue(2, 1, "U");
    project.metadataValue(3, 1, "W");
    project.metadataValue(4, 2, "X");
    for (int source = 1; source <= 4; ++source) {
        project.source(source, "S" + std::to_string(source));
        project.metadata(source, source, 1, source <= 3 ? 1 : 2);
    }
    // Motifs 1 and 2 have five codings; two of them in source 4 (value U); motif 3 is left out.
    const std::vector<std::pair<std::int64_t, std::int64_t>> codings
        = {{1, 1}, {1, 2}, {2, 3}, {1, 4}, {2, 4}, {3, 4}, {3, 1}};
    for (std::size_t i = 0; i < codings.size(); ++i)
        project.coding(static_cast<std::int64_t>(i) + 1, codings[i].first, codings[i].second, 1, 0,
                       5);

    const json::value overview
        = project
              .data("{ sourceMetadataOverviewForKeyId(keyId: 1) { id valueId keyId key value "
                    "sourcesCount valueOccurrences keyOccurrences sourcesOccurrences "
                    "valueFactor keyFactor } }")
              .at("sourceMetadataOverviewForKeyId");
    std::map<std::string, json::value> byValue;
    for (const json::value &row : overview.as_array())
        byValue[std::string(row.at("value").as_string())] = row;
    ASSERT_EQ(byValue.size(), 3u);
    auto factors = [&byValue](const char *value) {
        json::object &row = byValue[value].as_object();
        const std::pair<double, double> both = {row.at("valueFactor").to_number<double>(),
                                                row.at("keyFactor").to_number<double>()};
        row.erase("valueFactor");
        row.erase("keyFactor");
        return both;
    };
    EXPECT_EQ(factors("V"), (std::pair<double, double>{0.75, 0.75}));
    EXPECT_EQ(factors("U"), (std::pair<double, double>{0.25, 0.25}));
    EXPECT_EQ(factors("W"), (std::pair<double, double>{0.0, 0.0}));
    EXPECT_EQ(byValue["V"], json::parse(R"({"id":0,"valueId":1,"keyId":1,"key":"group",
        "value":"V","sourcesCount":4,"valueOccurrences":3,"keyOccurrences":4,
        "sourcesOccurrences":4})"));
    EXPECT_EQ(byValue["W"].at("valueOccurrences"), 0);
    EXPECT_TRUE(project.data("{ sourceMetadataOverviewForKeyId(keyId: 2) { id } }")
                    .at("sourceMetadataOverviewForKeyId")
                    .as_array()
                    .empty());

    const json::value perMotif
        = project
              .data("{ sourceMetadataOverviewForKeyAndMotifsId(keyId: 1, motifIds: [1, 2]) "
                    "{ value valueOccurrences sourcesOccurrences keyOccurrences } }")
              .at("sourceMetadataOverviewForKeyAndMotifsId");
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> counts;
    for (const json::value &row : perMotif.as_array()) {
        counts[std::string(row.at("value").as_string())] = {integerAt(row, "valueOccurrences"),
                                                            integerAt(row, "sourcesOccurrences")};
        EXPECT_EQ(row.at("keyOccurrences"), 0);
    }
    EXPECT_EQ(counts, (std::map<std::string, std::pair<std::int64_t, std::int64_t>>{{"V", {3, 5}},
                                                                                    {"U", {2, 5}}}));

    EXPECT_TRUE(project
                    .data("{ sourceMetadataOverviewForKeyAndMotifsId(keyId: 1, motifIds: []) "
                          "{ value } }")
                    .at("sourceMetadataOverviewForKeyAndMotifsId")
                    .as_array()
                    .empty());
    EXPECT_TRUE(project.data("{ sourceMetadataOverviewForKeyAndMotifsId(keyId: 1) { value } }")
                    .at("sourceMetadataOverviewForKeyAndMotifsId")
                    .is_null());
    const json::value withNull = project.run(
        "{ sourceMetadataOverviewForKeyAndMotifsId(keyId: 1, motifIds: [1, null]) { value } }");
    EXPECT_TRUE(withNull.at("data").at("sourceMetadataOverviewForKeyAndMotifsId").is_null());
    EXPECT_EQ(withNull.at("errors").as_array().size(), 1u) << json::serialize(withNull);
}

INSTANTIATE_TEST_SUITE_P(Backends, Reports, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         tessaro::models::testing::backendName);
