#include "resolverfixture.h"

#include "database.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro::testing {
namespace {

namespace json = boost::json;

const char *const zeroTime = "0001-01-01T00:00:00Z";

// One entity kind: its field prefix, the values of one stored record and the same record with
// every value at zero, and what its empty record shows (nullable fields as null).
struct EntityKind
{
    const char *entity;
    const char *keyArgument; // "id", or the key text's argument
    bool timestamped;
    const char *values;
    const char *zeroValues;
    const char *emptyRecord; // without id and timestamp
};

const std::vector<EntityKind> entityKinds = {
    {"group", "id", false, R"({"description":"Group \"A\""})", R"({"description":""})",
     R"({"description":""})"},
    {"groupMotif", "id", false, R"({"groupId":3,"motifId":7})", R"({"groupId":0,"motifId":0})",
     R"({"groupId":0,"motifId":0})"},
    {"preference", "key", false, R"({"key":"theme","value":"dark"})",
     R"({"key":"theme","value":""})", R"({"key":"","value":""})"},
    {"question", "id", false, R"({"question":"Why?","questionOrder":2})",
     R"({"question":"","questionOrder":0})", R"({"question":"","questionOrder":0})"},
    {"questionAnswer", "id", true,
     R"({"answer":"It is.","author":"ann","questionId":1,"sourceId":2})",
     R"({"answer":"","author":"","questionId":0,"sourceId":0})",
     R"({"answer":"","author":"","questionId":0,"sourceId":0})"},
    {"motif", "id", true,
     R"({"author":"ann","color":"#ff0000","description":"d","parentMotifId":-1,"title":"t",
        "x":10,"y":-20})",
     R"({"author":"","color":"","description":"","parentMotifId":0,"title":"","x":0,"y":0})",
     R"({"author":"","color":"","description":null,"parentMotifId":0,"title":null,"x":0,
        "y":0})"},
    {"motifShortcutKey", "shortcutKey", false, R"({"shortcutKey":"F1","motifId":5})",
     R"({"shortcutKey":"F1","motifId":0})", R"({"shortcutKey":"","motifId":0})"},
    {"source", "id", true, R"({"author":"ann","icon":"doc","title":"Interview"})",
     R"({"author":"","icon":"","title":""})", R"({"author":"","icon":"","title":null})"},
    {"sourceMetadata", "id", true, R"({"author":"ann","keyId":1,"sourceId":2,"valueId":3})",
     R"({"author":"","keyId":0,"sourceId":0,"valueId":0})",
     R"({"author":"","keyId":0,"sourceId":0,"valueId":0})"},
    {"sourceMetadataKey", "id", false,
     R"({"key":"age","multipleChoice":true,"sortValuesAlphabetically":true})",
     R"({"key":"","multipleChoice":false,"sortValuesAlphabetically":false})",
     R"({"key":"","multipleChoice":null,"sortValuesAlphabetically":null})"},
    {"sourceMetadataValue", "id", false, R"({"keyId":1,"value":"30"})", R"({"keyId":0,"value":""})",
     R"({"keyId":0,"value":""})"},
    {"chatMessage", "id", true, R"({"author":"ann","message":"hello"})",
     R"({"author":"","message":""})", R"({"author":"","message":""})"},
};

// The selection of every field the kind's object type shows.
std::string selection(const EntityKind &kind)
{
    std::string fields = std::string(kind.keyArgument) == "id" ? "id" : "";
    const json::value values = json::parse(kind.values);
    for (const auto &member : values.as_object())
        fields += " " + std::string(member.key());
    if (kind.timestamped)
        fields += " timestamp";
    if (std::string(kind.entity) == "questionAnswer")
        fields += " question";
    if (std::string(kind.entity) == "motif")
        fields += " highlights { id }";
    return "{ " + fields + " }";
}

// What the kind's object type shows for a record of these values.
json::object shown(const EntityKind &kind, const char *values, std::int64_t id,
                   const json::value &timestamp)
{
    json::object object = json::parse(values).as_object();
    if (std::string(kind.keyArgument) == "id")
        object["id"] = id;
    if (kind.timestamped)
        object["timestamp"] = timestamp;
    if (std::string(kind.entity) == "questionAnswer")
        object["question"] = "";
    if (std::string(kind.entity) == "motif")
        object["highlights"] = nullptr;
    return object;
}

class EntityMutationsTest : public ResolverFixture
{
protected:
    json::value save(const EntityKind &kind, const char *values, std::int64_t id)
    {
        json::object arguments = json::parse(values).as_object();
        std::string text = graphqlArguments(arguments);
        if (std::string(kind.keyArgument) == "id")
            text = "id: " + std::to_string(id) + ", " + text;
        const std::string field = std::string(kind.entity) + "CreateOrUpdate";
        return data("mutation { " + field + "(" + text + ") " + selection(kind) + " }").at(field);
    }
    // The remove field, given the entity's other fields as well: only the key counts.
    json::value remove(const EntityKind &kind, const std::string &key)
    {
        json::object others = json::parse(kind.values).as_object();
        others.erase(kind.keyArgument);
        const std::string field = std::string(kind.entity) + "Remove";
        return data("mutation { " + field + "(" + kind.keyArgument + ": " + key + ", "
                    + graphqlArguments(others) + ") " + selection(kind) + " }")
            .at(field);
    }
    json::value byKey(const EntityKind &kind, const std::string &key)
    {
        const std::string field = std::string(kind.entity) + "QueryById";
        return data("{ " + field + "(" + kind.keyArgument + ": " + key + ") " + selection(kind)
                    + " }")
            .at(field);
    }
    json::array list(const EntityKind &kind)
    {
        const std::string field = std::string(kind.entity) + "QueryList";
        return data("{ " + field + " " + selection(kind) + " }").at(field).as_array();
    }
    std::int64_t counter(const EntityKind &kind)
    {
        const std::string field = std::string(kind.entity) + "MaxId";
        return data("{ " + field + "(next: false) }").at(field).as_int64();
    }
    // The same record as a read answers it: motifs read carry an empty coding list.
    static json::value asRead(const EntityKind &kind, json::value record)
    {
        if (std::string(kind.entity) == "motif")
            record.as_object()["highlights"] = json::array();
        return record;
    }
    // The same record as a change answers it: a motif without its coding list.
    static json::value asAnswer(const EntityKind &kind, json::value record)
    {
        if (std::string(kind.entity) == "motif")
            record.as_object()["highlights"] = nullptr;
        return record;
    }
};

void expectRecentTime(const json::value &timestamp)
{
    ASSERT_TRUE(timestamp.is_string());
    EXPECT_NE(timestamp, zeroTime);
    EXPECT_EQ(std::string(timestamp.as_string()).substr(0, 2), "20");
}

TEST_P(EntityMutationsTest, EveryKindSavesUpdatesAndRemoves)
{
    TESSARO_REQUIRE_FIXTURE();
    for (const EntityKind &kind : entityKinds) {
        SCOPED_TRACE(kind.entity);
        const bool byId = std::string(kind.keyArgument) == "id";
        const bool chat = std::string(kind.entity) == "chatMessage";
        const json::value empty = asRead(kind, shown(kind, kind.emptyRecord, 0, zeroTime));

        // Create: id 0 takes the next counter value (chat messages: the table's key, and the
        // counter follows it).
        const std::int64_t before = byId ? counter(kind) : 0;
        const json::value created = save(kind, kind.values, 0);
        const std::int64_t id = byId ? created.at("id").as_int64() : 0;
        const std::string key = byId
                                    ? std::to_string(id)
                                    : json::serialize(json::parse(kind.values).at(kind.keyArgument));
        if (byId) {
            EXPECT_EQ(id, before + 1);
            EXPECT_EQ(counter(kind), id);
        }
        const json::value createdTime = kind.timestamped ? created.at("timestamp") : zeroTime;
        if (kind.timestamped)
            expectRecentTime(createdTime);
        EXPECT_EQ(created, shown(kind, kind.values, id, createdTime));
        EXPECT_EQ(byKey(kind, key), asRead(kind, created));
        EXPECT_EQ(list(kind), json::array{asRead(kind, created)});

        if (chat) {
            // A chat message is never updated: the same id again is refused.
            const std::string message = error("mutation { chatMessageCreateOrUpdate(id: " + key
                                              + ", author: \"bob\", message: \"again\") { id } }");
            EXPECT_NE(message.find("Unable to save chat message"), std::string::npos) << message;
            EXPECT_EQ(byKey(kind, key), created);
        } else {
            // Update with zero values stores the zero values.
            const json::value updated = save(kind, kind.zeroValues, id);
            const json::value updatedTime = kind.timestamped ? updated.at("timestamp")
                                                             : json::value(zeroTime);
            EXPECT_EQ(updated, shown(kind, kind.zeroValues, id, updatedTime));
            if (kind.timestamped) {
                EXPECT_GE(std::string(updatedTime.as_string()),
                          std::string(createdTime.as_string()));
            }
            EXPECT_EQ(byKey(kind, key), asRead(kind, updated));
            EXPECT_EQ(list(kind).size(), 1u);
            if (byId) {
                EXPECT_EQ(counter(kind), id);
            }
        }
        const json::value stored = byKey(kind, key);

        // Remove answers the row removed; keyed kinds answer the empty record.
        const json::value emptyAnswer = shown(kind, kind.emptyRecord, 0, zeroTime);
        EXPECT_EQ(remove(kind, key), byId ? asAnswer(kind, stored) : emptyAnswer);
        EXPECT_EQ(byKey(kind, key), empty);
        EXPECT_EQ(list(kind), json::array());
        EXPECT_EQ(remove(kind, key), shown(kind, kind.emptyRecord, 0, zeroTime));

        if (byId) {
            // An explicit negative id is stored as it is and leaves the counter alone; removes
            // with ids of 0 or less touch nothing.
            const std::int64_t last = counter(kind);
            const json::value negative = save(kind, kind.values, -3);
            EXPECT_EQ(negative.at("id"), -3);
            EXPECT_EQ(counter(kind), last);
            EXPECT_EQ(remove(kind, "-3"), shown(kind, kind.emptyRecord, 0, zeroTime));
            EXPECT_EQ(remove(kind, "0"), shown(kind, kind.emptyRecord, 0, zeroTime));
            EXPECT_EQ(byKey(kind, "-3"), asRead(kind, negative));
            EXPECT_EQ(byKey(kind, "0"), empty);
            // An explicit id above the counter raises it.
            save(kind, kind.values, last + 10);
            EXPECT_EQ(counter(kind), last + 10);
        } else {
            // An empty key deletes nothing, not even a row stored under the empty key.
            json::object values = json::parse(kind.values).as_object();
            values[kind.keyArgument] = "";
            save(kind, json::serialize(values).c_str(), 0);
            EXPECT_EQ(remove(kind, "\"\""), shown(kind, kind.emptyRecord, 0, zeroTime));
            EXPECT_EQ(list(kind).size(), 1u);
        }
    }
}

TEST_P(EntityMutationsTest, ReadRightIsRefusedEveryChange)
{
    TESSARO_REQUIRE_FIXTURE();
    userEnv().user().setAccessRight("read");
    for (const EntityKind &kind : entityKinds) {
        SCOPED_TRACE(kind.entity);
        const bool byId = std::string(kind.keyArgument) == "id";
        const std::int64_t before = byId ? counter(kind) : 0;
        json::object arguments = json::parse(kind.values).as_object();
        std::string text = graphqlArguments(arguments);
        if (byId)
            text = "id: 0, " + text;
        for (const char *suffix : {"CreateOrUpdate", "Remove"}) {
            const std::string field = std::string(kind.entity) + suffix;
            const json::value result = run("mutation { " + field + "(" + text + ") "
                                           + selection(kind) + " }");
            EXPECT_EQ(result.at("data"), json::object({{field, nullptr}})) << result;
            ASSERT_EQ(result.at("errors").as_array().size(), 1u);
            EXPECT_EQ(result.at("errors").at(0).at("message"),
                      "You are not allowed to change this project.");
        }
        EXPECT_EQ(list(kind), json::array());
        if (byId) {
            EXPECT_EQ(counter(kind), before);
        }
    }
}

TEST_P(EntityMutationsTest, TextsRoundTripByteForByte)
{
    TESSARO_REQUIRE_FIXTURE();
    const std::string text = std::string("quote \" backslash \\ lf \n cr \r tab \t ctl ") + '\x01'
                             + '\x1f' + " outside the BMP \xF0\x9F\x98\x80 end";
    // Once as an escaped literal, once through a variable.
    const json::value literal
        = data("mutation { motifCreateOrUpdate(id: 0, author: \"a\", color: \"c\", description: "
               + quoted(text)
               + ", parentMotifId: -1, title: \"\\uD83D\\uDE00\", x: 0, y: 0) "
                 "{ id description title } }")
              .at("motifCreateOrUpdate");
    EXPECT_EQ(literal.at("description"), json::value(text));
    EXPECT_EQ(literal.at("title"), "\xF0\x9F\x98\x80");

    json::object variables{{"text", text}};
    const json::value viaVariable
        = data("mutation ($text: String!) { sourceCreateOrUpdate(id: 0, author: $text, "
               "icon: \"i\", title: $text) { id author title } }",
               json::serialize(variables))
              .at("sourceCreateOrUpdate");
    EXPECT_EQ(viaVariable.at("author"), json::value(text));

    const auto stored = db().query("select \"description\" from tbl_motif where \"motifId\" = ?",
                                   {literal.at("id").as_int64()});
    ASSERT_EQ(stored.rowCount(), 1u);
    EXPECT_EQ(stored.value(0, 0).toText(), text);
    const auto source = db().query("select \"title\" from tbl_source where \"sourceId\" = ?",
                                   {viaVariable.at("id").as_int64()});
    ASSERT_EQ(source.rowCount(), 1u);
    EXPECT_EQ(source.value(0, 0).toText(), text);

    const json::value read = data("{ motifQueryById(id: "
                                  + std::to_string(literal.at("id").as_int64())
                                  + ") { description title } }")
                                 .at("motifQueryById");
    EXPECT_EQ(read.at("description"), json::value(text));
    EXPECT_EQ(read.at("title"), "\xF0\x9F\x98\x80");
}

TEST_P(EntityMutationsTest, FailedWritesAnswerNullWithAnError)
{
    TESSARO_REQUIRE_FIXTURE();
    const auto dropTable = [this](const std::string &table) {
        db().exec("drop table " + table + (db().isPostgres() ? " cascade" : ""));
    };
    data("mutation { motifCreateOrUpdate(id: 5, author: \"a\", color: \"c\", description: \"\", "
         "parentMotifId: -1, title: \"t\", x: 0, y: 0) { id } }");
    dropTable("tbl_motif");
    EXPECT_EQ(error("mutation { motifCreateOrUpdate(id: 0, author: \"a\", color: \"c\", "
                    "description: \"\", parentMotifId: -1, title: \"t\", x: 0, y: 0) { id } }"),
              "Unable to save motif.");
    EXPECT_EQ(error("mutation { motifRemove(id: 5) { id } }"), "Unable to remove motif.");
    EXPECT_EQ(error("{ motifQueryList { id } }"), "Unable to read motifs.");
    // The single-entity read answers the empty record.
    EXPECT_EQ(data("{ motifQueryById(id: 5) { id } }").at("motifQueryById").at("id"), 0);

    dropTable("tbl_chat");
    EXPECT_EQ(error("mutation { chatMessageCreateOrUpdate(id: 0, author: \"a\", message: \"m\") "
                    "{ id } }"),
              "Unable to save chat message.");
    dropTable("tbl_preference");
    EXPECT_EQ(error("mutation { preferenceRemove(key: \"k\") { key } }"),
              "Unable to remove preference.");
}

TEST_P(EntityMutationsTest, ChatMessagesTakeTheTableKeyAndRaiseTheCounter)
{
    TESSARO_REQUIRE_FIXTURE();
    const auto create = [this](int id) {
        return data("mutation { chatMessageCreateOrUpdate(id: " + std::to_string(id)
                    + ", author: \"a\", message: \"m\") { id } }")
            .at("chatMessageCreateOrUpdate")
            .at("id")
            .as_int64();
    };
    EXPECT_EQ(create(40), 40);
    EXPECT_EQ(data("{ chatMessageMaxId(next: false) }").at("chatMessageMaxId"), 40);
    // Id 0 leaves the id to the table, which continues after the largest key it has seen.
    const std::int64_t assigned = create(0);
    EXPECT_GT(assigned, 40);
    EXPECT_EQ(data("{ chatMessageMaxId(next: false) }").at("chatMessageMaxId"), assigned);
    EXPECT_EQ(data("{ chatMessageMaxId(next: true) }").at("chatMessageMaxId"), assigned + 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, EntityMutationsTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         models::testing::backendName);

} // namespace
} // namespace tessaro::testing
