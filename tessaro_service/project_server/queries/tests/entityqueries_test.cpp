#include "resolverfixture.h"

#include "database.h"
#include "entitytable.h"
#include "resolvedvalue.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro::testing {
namespace {

namespace json = boost::json;

class EntityQueriesTest : public ResolverFixture
{
protected:
    std::int64_t motif(const std::string &author, const std::string &color, int parent,
                       const std::string &title, const std::string &description, int x = 0)
    {
        return data("mutation { motifCreateOrUpdate(id: 0, author: " + quoted(author)
                    + ", color: " + quoted(color) + ", description: " + quoted(description)
                    + ", parentMotifId: " + std::to_string(parent) + ", title: " + quoted(title)
                    + ", x: " + std::to_string(x) + ", y: 0) { id } }")
            .at("motifCreateOrUpdate")
            .at("id")
            .as_int64();
    }

    // The ids of a list field's answer, in order.
    std::vector<std::int64_t> ids(const std::string &field, const std::string &arguments = {})
    {
        const std::string request = "{ " + field + (arguments.empty() ? "" : "(" + arguments + ")")
                                    + " { id } }";
        std::vector<std::int64_t> result;
        const json::value answer = data(request);
        for (const auto &item : answer.at(field).as_array())
            result.push_back(item.at("id").as_int64());
        return result;
    }
};

using Ids = std::vector<std::int64_t>;

TEST_P(EntityQueriesTest, MotifListFilters)
{
    TESSARO_REQUIRE_FIXTURE();
    const auto a = motif("ann", "red", -1, "A", "", 5);
    const auto b = motif("bob", "red", a, "", "about b");
    const auto c = motif("ann", "blue", a, "C", "about c", 5);
    const auto d = motif("bob", "blue", -1, "D", "");
    // A motif without title and description, as older versions stored them.
    db().exec("insert into tbl_motif (\"motifId\", \"author\", \"color\", \"parentMotifId\", "
              "\"x\", \"y\") values (?, ?, ?, ?, ?, ?)",
              {50, "cid", "red", -1, 0, 0});

    const struct
    {
        const char *arguments;
        Ids expected;
    } cases[] = {
        {"", {a, b, c, d, 50}},
        {"parentMotifId: -1", {a, d, 50}},
        {"parentMotifId: 0", {a, b, c, d, 50}},
        {"author: \"\"", {a, b, c, d, 50}},
        {"author: \"ann\"", {a, c}},
        {"author: \"ann\", color: \"blue\"", {c}},
        {"color: \"red\", x: 5", {a}},
        {"x: 0", {a, b, c, d, 50}},
        {"title: \"\"", {b}},
        {"description: \"\"", {a, d}},
        {"title: null, description: null", {a, b, c, d, 50}},
        {"title: \"nobody\"", {}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.arguments);
        EXPECT_EQ(ids("motifQueryList", testCase.arguments), testCase.expected);
    }
    EXPECT_EQ(ids("motifQueryList", "parentMotifId: " + std::to_string(a)), (Ids{b, c}));
    // Motifs read through a list carry an empty coding list.
    EXPECT_EQ(data("{ motifQueryList(title: \"A\") { highlights { id } } }"),
              json::parse(R"({"motifQueryList":[{"highlights":[]}]})"));
}

TEST_P(EntityQueriesTest, AnswerAndMetadataValueListFilters)
{
    TESSARO_REQUIRE_FIXTURE();
    const auto answer = [this](int id, int source, int question, const char *author) {
        data("mutation { questionAnswerCreateOrUpdate(id: " + std::to_string(id)
             + ", answer: \"x\", author: " + quoted(author) + ", questionId: "
             + std::to_string(question) + ", sourceId: " + std::to_string(source) + ") { id } }");
    };
    answer(7, 3, 1, "ann");
    answer(2, 3, 2, "ann");
    answer(5, 3, 1, "bob");
    answer(4, 1, 1, "ann");
    EXPECT_EQ(ids("questionAnswerQueryList"), (Ids{2, 4, 5, 7}));
    EXPECT_EQ(ids("questionAnswerQueryList", "sourceId: 3, author: \"ann\""), (Ids{2, 7}));
    EXPECT_EQ(ids("questionAnswerQueryList", "sourceId: 0, questionId: 1"), (Ids{4, 5, 7}));
    EXPECT_EQ(ids("questionAnswerQueryList", "author: \"\", answer: \"x\""), (Ids{2, 4, 5, 7}));
    EXPECT_EQ(ids("questionAnswerQueryList", "id: 5"), (Ids{5}));

    const auto value = [this](int id, int key, const char *text) {
        data("mutation { sourceMetadataValueCreateOrUpdate(id: " + std::to_string(id)
             + ", keyId: " + std::to_string(key) + ", value: " + quoted(text) + ") { id } }");
    };
    value(3, 1, "young");
    value(1, 2, "young");
    value(2, 1, "old");
    EXPECT_EQ(ids("sourceMetadataValueQueryList"), (Ids{1, 2, 3}));
    EXPECT_EQ(ids("sourceMetadataValueQueryList", "keyId: 1"), (Ids{2, 3}));
    EXPECT_EQ(ids("sourceMetadataValueQueryList", "value: \"young\", keyId: 0"), (Ids{1, 3}));
    EXPECT_EQ(ids("sourceMetadataValueQueryList", "id: 2, value: \"\""), (Ids{2}));
}

TEST_P(EntityQueriesTest, ListOrders)
{
    TESSARO_REQUIRE_FIXTURE();
    // Questions follow their order, not their id.
    for (const auto &[id, order] : {std::pair{1, 3}, {2, 1}, {3, 2}}) {
        data("mutation { questionCreateOrUpdate(id: " + std::to_string(id)
             + ", question: \"q\", questionOrder: " + std::to_string(order) + ") { id } }");
    }
    EXPECT_EQ(ids("questionQueryList"), (Ids{2, 3, 1}));

    // Chat messages come oldest first, whatever their ids and the zone their time was taken in.
    for (const int id : {30, 20, 10}) {
        data("mutation { chatMessageCreateOrUpdate(id: " + std::to_string(id)
             + ", author: \"a\", message: \"m\") { id } }");
    }
    EXPECT_EQ(ids("chatMessageQueryList"), (Ids{30, 20, 10}));
    const char *insert = "insert into tbl_chat (\"id\", \"author\", \"message\", \"timestamp\") "
                         "values (?, 'a', 'm', ?)";
    db().exec(insert, {1, "2020-03-01 14:00:00.5+02:00"});  // 12:00:00.5 UTC
    db().exec(insert, {2, "2020-03-01 13:00:00+00:00"});    // 13:00 UTC
    db().exec(insert, {3, "2020-03-01 12:00:00.25+00:00"}); // 12:00:00.25 UTC
    EXPECT_EQ(ids("chatMessageQueryList"), (Ids{3, 1, 2, 30, 20, 10}));

    // The other lists follow their ids.
    for (const int id : {9, 4, 6})
        data("mutation { groupCreateOrUpdate(id: " + std::to_string(id)
             + ", description: \"g\") { id } }");
    EXPECT_EQ(ids("groupQueryList"), (Ids{4, 6, 9}));
}

TEST_P(EntityQueriesTest, SingleEntityEdgeCases)
{
    TESSARO_REQUIRE_FIXTURE();
    EXPECT_EQ(run("{ groupQueryById { id } preferenceQueryById { key } "
                  "motifShortcutKeyQueryById { motifId } }"),
              json::parse(R"({"data":{"groupQueryById":null,"preferenceQueryById":null,)"
                          R"("motifShortcutKeyQueryById":null}})"));
    EXPECT_EQ(data("{ groupQueryById(id: 12) { id description } }"),
              json::parse(R"({"groupQueryById":{"id":0,"description":""}})"));
    EXPECT_EQ(data("{ motifQueryById(id: 0) { id title description timestamp highlights { id } "
                   "} }"),
              json::parse(R"({"motifQueryById":{"id":0,"title":null,"description":null,)"
                          R"("timestamp":"0001-01-01T00:00:00Z","highlights":[]}})"));
    EXPECT_EQ(data("{ preferenceQueryById(key: \"missing\") { key value } }"),
              json::parse(R"({"preferenceQueryById":{"key":"","value":""}})"));

    const json::value result = run("{ sourceQueryById { id } }");
    EXPECT_EQ(result.at("data"), json::parse(R"({"sourceQueryById":null})"));
    EXPECT_EQ(result.at("errors").at(0).at("message"), "Id not provided");
    EXPECT_EQ(data("{ sourceQueryById(id: 4) { id title } }"),
              json::parse(R"({"sourceQueryById":{"id":0,"title":null}})"));
}

TEST_P(EntityQueriesTest, WithoutTheRightEveryFieldIsNull)
{
    TESSARO_REQUIRE_FIXTURE();
    data("mutation { groupCreateOrUpdate(id: 1, description: \"g\") { id } }");
    userEnv().user().setAccessRight("");
    EXPECT_EQ(run("{ groupMaxId(next: true) groupQueryById(id: 1) { id } groupQueryList { id } "
                  "preferenceQueryList { key } sourceQueryById { id } }"),
              json::parse(R"({"data":{"groupMaxId":null,"groupQueryById":null,)"
                          R"("groupQueryList":null,"preferenceQueryList":null,)"
                          R"("sourceQueryById":null}})"));
    userEnv().user().setAccessRight("read");
    EXPECT_EQ(data("{ groupMaxId(next: false) }"), json::parse(R"({"groupMaxId":1})"));
}

// An entity field's own resolver is taken by its exact name; one that no field took (a misspelt
// name) stops the schema from being built instead of leaving the generic resolver in place.
TEST(EntityTable, OwnResolversMustAllBeTaken)
{
    resolvers::OwnResolvers own{{"sourceQueryById", [](const graphql::ResolverParams &) {
                                     return graphql::ResolvedValue();
                                 }}};
    EXPECT_FALSE(own.resolver("sourceQueryList", {}));
    EXPECT_THROW(own.checkAllUsed(), std::logic_error);
    EXPECT_TRUE(own.resolver("sourceQueryById", {}));
    EXPECT_NO_THROW(own.checkAllUsed());
}

INSTANTIATE_TEST_SUITE_P(Backends, EntityQueriesTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         models::testing::backendName);

} // namespace
} // namespace tessaro::testing
