// Execution through the whole request path (parse, validate, execute) against the pets
// schema: results are compared as the JSON text the caller sends.

#include "exampleschema.h"
#include "executor.h"
#include "parser.h"
#include "request.h"
#include "validator.h"

#include <gtest/gtest.h>

using namespace tessaro::graphql;

namespace {

struct ExecutionCase
{
    const char *name;
    const char *document;
    const char *variables;
    const char *response;
};

const ExecutionCase cases[] = {
    {"list of records owned by the value", R"GQL({ dogs { name nickname barkVolume } })GQL",
     R"GQL()GQL",
     R"GQL({"data":{"dogs":[{"name":"Ace","nickname":null,"barkVolume":1},{"name":"Bo","nickname":"B","barkVolume":2}]}})GQL"},
    {"aliases and nested objects", R"GQL({ a: dog { n: name owner { name } } b: dog { name } })GQL",
     R"GQL()GQL", R"GQL({"data":{"a":{"n":"Rex","owner":{"name":"Jane"}},"b":{"name":"Rex"}}})GQL"},
    {"lists with null elements and a name beyond 32 bits",
     R"GQL({ human { pets { name barkVolume } } loudDog { barkVolume } })GQL", R"GQL()GQL",
     R"GQL({"data":{"human":{"pets":[{"name":"Rex","barkVolume":3},null,{"name":"Fido","barkVolume":null}]},"loudDog":{"barkVolume":null}}})GQL"},
    {"typename everywhere", R"GQL({ __typename dog { __typename owner { __typename } } })GQL",
     R"GQL()GQL",
     R"GQL({"data":{"__typename":"Query","dog":{"__typename":"Dog","owner":{"__typename":"Human"}}}})GQL"},
    {"fragments and inline fragments merge in selection order",
     R"GQL(query { dog { ...A nickname ... on Dog { name owner { name } } } } fragment A on Dog { name owner { pets { name } } })GQL",
     R"GQL()GQL",
     R"GQL({"data":{"dog":{"name":"Rex","owner":{"pets":[{"name":"Rex"},null,{"name":"Fido"}],"name":"Jane"},"nickname":null}}})GQL"},
    {"skip and include with literals",
     R"GQL({ dog { name @skip(if: true) nickname @include(if: false) barkVolume @include(if: true) ... @skip(if: true) { owner { name } } } })GQL",
     R"GQL()GQL", R"GQL({"data":{"dog":{"barkVolume":3}}})GQL"},
    {"skip and include with variables",
     R"GQL(query ($yes: Boolean!, $no: Boolean = false) { dog { name @include(if: $yes) barkVolume @include(if: $no) } })GQL",
     R"GQL({"yes": true})GQL", R"GQL({"data":{"dog":{"name":"Rex"}}})GQL"},
    {"resolver error on a nullable field keeps its siblings", R"GQL({ dog { failing name } })GQL",
     R"GQL()GQL",
     R"GQL({"data":{"dog":{"failing":null,"name":"Rex"}},"errors":[{"message":"the dog ran off","locations":[{"line":1,"column":9}],"path":["dog","failing"]}]})GQL"},
    {"resolver error on a non-null field nulls the parent",
     R"GQL({ dog { name failingNonNull } human { name } })GQL", R"GQL()GQL",
     R"GQL({"data":{"dog":null,"human":{"name":"Jane"}},"errors":[{"message":"no name today","locations":[{"line":1,"column":14}],"path":["dog","failingNonNull"]}]})GQL"},
    {"null for a non-null field nulls the parent", R"GQL({ dog { nullNonNull } })GQL", R"GQL()GQL",
     R"GQL({"data":{"dog":null},"errors":[{"message":"Cannot return null for non-nullable field Dog.nullNonNull.","locations":[{"line":1,"column":9}],"path":["dog","nullNonNull"]}]})GQL"},
    {"null element of a non-null list element nulls the list",
     R"GQL({ human { name strictPets { name } } })GQL", R"GQL()GQL",
     R"GQL({"data":{"human":{"name":"Jane","strictPets":null}},"errors":[{"message":"Cannot return null for non-nullable field Human.strictPets.","locations":[{"line":1,"column":16}],"path":["human","strictPets",1]}]})GQL"},
    {"null propagates through lists of objects per element",
     R"GQL({ human { pets { name nullNonNull } } })GQL", R"GQL()GQL",
     R"GQL({"data":{"human":{"pets":[null,null,null]}},"errors":[{"message":"Cannot return null for non-nullable field Dog.nullNonNull.","locations":[{"line":1,"column":23}],"path":["human","pets",0,"nullNonNull"]},{"message":"Cannot return null for non-nullable field Dog.nullNonNull.","locations":[{"line":1,"column":23}],"path":["human","pets",2,"nullNonNull"]}]})GQL"},
    {"arguments with defaults and input objects",
     R"GQL({ findDog(searchBy: {name: "Rex", owner: "Jane"}) other: findDog(searchBy: {name: "X", command: HEEL, minVolume: 3}) none: findDog arguments { optionalNonNullBooleanArgField floatArgField(floatArg: 2) booleanListArgField(booleanListArg: true) } })GQL",
     R"GQL()GQL",
     R"GQL({"data":{"findDog":"Rex/Jane/SIT/1","other":"X/?/HEEL/3","none":"nothing","arguments":{"optionalNonNullBooleanArgField":false,"floatArgField":2,"booleanListArgField":[true]}}})GQL"},
    {"variables with coercion",
     R"GQL(query ($by: FindDogInput, $f: Float, $list: [Boolean]!, $cmd: DogCommand!) { findDog(searchBy: $by) arguments { floatArgField(floatArg: $f) booleanListArgField(booleanListArg: $list) } dog { doesKnowCommand(dogCommand: $cmd) } })GQL",
     R"GQL({"by": {"name": "Ann", "command": "DOWN"}, "f": 3, "list": true, "cmd": "SIT"})GQL",
     R"GQL({"data":{"findDog":"Ann/?/DOWN/1","arguments":{"floatArgField":3,"booleanListArgField":[true]},"dog":{"doesKnowCommand":true}}})GQL"},
    {"variables inside literals",
     R"GQL(query ($n: String, $missing: String) { findDog(searchBy: {name: $n, owner: $missing}) })GQL",
     R"GQL({"n": "Bo"})GQL", R"GQL({"data":{"findDog":"Bo/?/SIT/1"}})GQL"},
    {"missing required variable",
     R"GQL(query ($cmd: DogCommand!) { dog { doesKnowCommand(dogCommand: $cmd) } })GQL",
     R"GQL({})GQL",
     R"GQL({"data":null,"errors":[{"message":"Variable \"$cmd\" of required type \"DogCommand!\" was not provided.","locations":[{"line":1,"column":8}]}]})GQL"},
    {"variable of the wrong type",
     R"GQL(query ($f: Float) { arguments { floatArgField(floatArg: $f) } })GQL",
     R"GQL({"f": "one"})GQL",
     R"GQL({"data":null,"errors":[{"message":"Variable \"$f\" got invalid value \"one\"; Expected type \"Float\".","locations":[{"line":1,"column":8}]}]})GQL"},
    {"null for a non-null variable",
     R"GQL(query ($cmd: DogCommand!) { dog { doesKnowCommand(dogCommand: $cmd) } })GQL",
     R"GQL({"cmd": null})GQL",
     R"GQL({"data":null,"errors":[{"message":"Variable \"$cmd\" of non-null type \"DogCommand!\" must not be null.","locations":[{"line":1,"column":8}]}]})GQL"},
    {"custom scalar output", R"GQL({ dog { born } })GQL", R"GQL()GQL",
     R"GQL({"data":{"dog":{"born":"2020-02-29T12:00:00Z"}}})GQL"},
    {"mutation fields run in document order",
     R"GQL(mutation { first: increment(by: 2) second: double third: increment refused: refuse fourth: double })GQL",
     R"GQL()GQL",
     R"GQL({"data":{"first":2,"second":4,"third":5,"refused":null,"fourth":10},"errors":[{"message":"You are not allowed to change this project.","locations":[{"line":1,"column":68}],"path":["refused"]}]})GQL"},
    {"resolver exception becomes a field error", R"GQL(mutation { throwing after: increment })GQL",
     R"GQL()GQL",
     R"GQL({"data":{"throwing":null,"after":1},"errors":[{"message":"database gone","locations":[{"line":1,"column":12}],"path":["throwing"]}]})GQL"},
    {"request with a syntax error", R"GQL({ dog { name })GQL", R"GQL()GQL",
     R"GQL({"data":null,"errors":[{"message":"Syntax Error: Expected Name, found <EOF>.","locations":[{"line":1,"column":15}]}]})GQL"},
    {"request refused by validation runs nothing",
     R"GQL(mutation { increment(by: "x") double })GQL", R"GQL()GQL",
     R"GQL({"data":null,"errors":[{"message":"Expected value of type \"Int\", found \"x\".","locations":[{"line":1,"column":26}]}]})GQL"},
};

test::ExampleSchema &example()
{
    static test::ExampleSchema instance;
    return instance;
}

TEST(Execution, ResponsesAsJson)
{
    ASSERT_TRUE(example().problems.empty());
    for (const ExecutionCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::Context context;
        Request request;
        request.text = c.document;
        request.variablesJson = c.variables;
        request.context = &context;
        EXPECT_EQ(executeRequest(example().schema, request), c.response);
    }
}

TEST(Execution, MutationsRunOneAfterAnotherInDocumentOrder)
{
    test::Context context;
    executeRequest(example().schema, "mutation { double a: increment(by: 3) refuse b: double }",
                   &context);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"double", "increment", "refuse", "double"}));
    EXPECT_EQ(context.counter, 6);
}

TEST(Execution, RequestRefusedByValidationRunsNoResolver)
{
    // A missing required argument refuses the whole request before anything runs.
    test::Context context;
    const std::string response = executeRequest(
        example().schema,
        "mutation { increment double } query { arguments { multipleRequirements(x: 1) } }",
        &context);
    EXPECT_TRUE(context.calls.empty());
    EXPECT_EQ(context.counter, 0);
    EXPECT_NE(response.find("\"y is a required parameter\""), std::string::npos) << response;
}

TEST(Execution, OperationIsChosenByName)
{
    const char *text = "query A { counter } mutation B { increment(by: 5) }";
    test::Context context;
    Request request;
    request.text = text;
    request.context = &context;
    request.operationName = "B";
    EXPECT_EQ(executeRequest(example().schema, request), R"({"data":{"increment":5}})");
    request.operationName = "A";
    EXPECT_EQ(executeRequest(example().schema, request), R"({"data":{"counter":5}})");
    request.operationName = "";
    EXPECT_EQ(
        executeRequest(example().schema, request),
        R"({"data":null,"errors":[{"message":"Must provide operation name if query contains multiple operations.","locations":null}]})");
    request.operationName = "C";
    EXPECT_EQ(
        executeRequest(example().schema, request),
        R"({"data":null,"errors":[{"message":"Unknown operation named \"C\".","locations":null}]})");
}

TEST(Execution, OnlyValidatedDocumentsRun)
{
    ParseResult parsed = Parser::parse("mutation { increment }");
    test::Context context;
    ExecutionRequest request;
    request.document = parsed.document.get();
    request.schema = &example().schema;
    request.context = &context;
    std::string response;
    Executor::execute(request, response);
    EXPECT_EQ(context.counter, 0);
    EXPECT_EQ(
        response,
        R"({"data":null,"errors":[{"message":"The document has not been validated against this schema.","locations":null}]})");

    ASSERT_TRUE(Validator::validate(*parsed.document, example().schema).empty());
    response.clear();
    Executor::execute(request, response);
    EXPECT_EQ(response, R"({"data":{"increment":1}})");
}

TEST(Execution, IntrospectionShowsEnumsDescriptionsDefaultsAndDeprecation)
{
    test::Context context;
    EXPECT_EQ(
        executeRequest(example().schema,
                       R"({ __schema { queryType { name description } mutationType { name } }
                                  __type(name: "DogCommand") { kind enumValues { name description } } })",
                       &context),
        R"({"data":{"__schema":{"queryType":{"name":"Query","description":"The root of all reads."},"mutationType":{"name":"Mutation"}},"__type":{"kind":"ENUM","enumValues":[{"name":"SIT","description":null},{"name":"DOWN","description":"Lie down."},{"name":"HEEL","description":null}]}}})");
    EXPECT_EQ(
        executeRequest(
            example().schema,
            R"({ __type(name: "Mutation") { fields { name args { name defaultValue description type { kind ofType { name } } } } } })",
            &context),
        R"({"data":{"__type":{"fields":[{"name":"increment","args":[{"name":"by","defaultValue":"1","description":"How much to add.","type":{"kind":"SCALAR","ofType":null}}]},{"name":"double","args":[]},{"name":"refuse","args":[]},{"name":"throwing","args":[]}]}}})");
    const std::string fields = executeRequest(
        example().schema,
        R"({ __type(name: "Query") { a: fields { name } b: fields(includeDeprecated: true) { name isDeprecated deprecationReason } } })",
        &context);
    const size_t b = fields.find("\"b\":");
    ASSERT_NE(b, std::string::npos) << fields;
    EXPECT_EQ(fields.find("oldField"), fields.find("oldField", b)) << "hidden unless asked for";
    EXPECT_NE(fields.find(
                  R"({"name":"oldField","isDeprecated":true,"deprecationReason":"Use dog instead."})"),
              std::string::npos)
        << fields;
    EXPECT_EQ(executeRequest(example().schema, R"({ __type(name: "Nope") { name } })", &context),
              R"({"data":{"__type":null}})");
}

TEST(Execution, NullVariableForNonNullArgumentFailsTheField)
{
    const char *text
        = "query ($b: Boolean) { arguments { optionalNonNullBooleanArgField(optionalBooleanArg: $b) } }";
    test::Context context;
    Request request;
    request.text = text;
    request.context = &context;
    request.variablesJson = "{}";
    EXPECT_EQ(executeRequest(example().schema, request),
              R"({"data":{"arguments":{"optionalNonNullBooleanArgField":false}}})");
    request.variablesJson = R"({"b": null})";
    EXPECT_EQ(
        executeRequest(example().schema, request),
        R"({"data":{"arguments":null},"errors":[{"message":"Argument \"optionalBooleanArg\" of non-null type \"Boolean!\" must not be null.","locations":[{"line":1,"column":35}],"path":["arguments","optionalNonNullBooleanArgField"]}]})");
}

TEST(InputValueViews, AbsentValuesListsOfOneAndDefaults)
{
    InputValue absent;
    EXPECT_TRUE(absent.isAbsent());
    EXPECT_EQ(absent.size(), 0u);
    EXPECT_TRUE(absent[3].isAbsent());
    EXPECT_TRUE(absent.field("name").isAbsent());

    const Schema &schema = example().schema;
    std::deque<std::string> arena;
    auto one = Parser::parseConstValue("true", arena);
    const Type *list = schema.type("Arguments")->field("booleanListArgField")->arguments[0].type;
    InputValue single(&*one, list, nullptr);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].toBoolean(), true);

    auto object = Parser::parseConstValue(R"({name: "Rex", owner: null})", arena);
    InputValue by(&*object, schema.type("FindDogInput"), nullptr);
    EXPECT_EQ(by.field("name").toString(), "Rex");
    EXPECT_TRUE(by.field("owner").isNull());
    EXPECT_FALSE(by.field("owner").isAbsent());
    EXPECT_EQ(by.field("command").toString(), "SIT");
    EXPECT_EQ(by.field("minVolume").toInteger(), 1);
    EXPECT_TRUE(by.field("unknown").isAbsent());
}

// Objects carry their C++ type: a resolver can ask what its source is, and reading it as another
// type stops a debug build instead of reading foreign memory.
struct Box
{
    int64_t size = 3;
};
struct Crate
{
    double weight = 1.5;
};

struct TaggedSchema
{
    TaggedSchema()
    {
        Type &box = schema.addObject("Box");
        box.addField("size", schema.intType(), [](const ResolverParams &p) {
            if (!p.sourceIs<Box>())
                return ResolvedValue::error("The source is not a box.");
            return ResolvedValue(p.sourceAs<Box>().size);
        });
        box.addField("unchecked", schema.intType(),
                     [](const ResolverParams &p) { return ResolvedValue(p.sourceAs<Box>().size); });
        Type &query = schema.addObject("Query");
        query.addField("box", &box,
                       [this](const ResolverParams &) { return ResolvedValue::object(&aBox); });
        query.addField("crate", &box,
                       [this](const ResolverParams &) { return ResolvedValue::object(&aCrate); });
        schema.setQueryType(&query);
        finished = schema.finish().empty();
    }
    Schema schema;
    Box aBox;
    Crate aCrate;
    bool finished = false;
};

TEST(Execution, ObjectsCarryTheirTypeAndErrorsComeAsValues)
{
    TaggedSchema tagged;
    ASSERT_TRUE(tagged.finished);
    const Response good = execute(tagged.schema, "{ box { size unchecked } }", nullptr);
    EXPECT_EQ(good.json, R"({"data":{"box":{"size":3,"unchecked":3}}})");
    EXPECT_FALSE(good.hasErrors);
    EXPECT_TRUE(good.errors.empty());

    const Response wrong = execute(tagged.schema, "{ crate { size } }", nullptr);
    EXPECT_EQ(
        wrong.json,
        R"({"data":{"crate":{"size":null}},"errors":[{"message":"The source is not a box.","locations":[{"line":1,"column":11}],"path":["crate","size"]}]})");
    ASSERT_EQ(wrong.errors.size(), 1u);
    EXPECT_EQ(wrong.errors[0].message, "The source is not a box.");
    std::string listed;
    appendErrorsJson(listed, wrong.errors);
    EXPECT_EQ(wrong.json.substr(wrong.json.size() - listed.size() - 1), listed + "}");

    // Errors of validation come as values too.
    const Response invalid = execute(tagged.schema, "{ nothing }", nullptr);
    ASSERT_EQ(invalid.errors.size(), 1u);
    EXPECT_TRUE(invalid.hasErrors);
#ifndef NDEBUG
    EXPECT_DEATH(execute(tagged.schema, "{ crate { unchecked } }", nullptr), "as a type it is not");
#endif
}

TEST(JsonText, StringsAreEscapedAndAlwaysValidUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", R"("plain")"},
        {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
        {"\n\r\t\b\f\x01\x1f", R"("\n\r\t\b\f\u0001\u001f")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"bad \xC3 end", "\"bad \xEF\xBF\xBD end\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto &[text, json] : cases) {
        SCOPED_TRACE(text);
        std::string out;
        appendJsonString(out, text);
        EXPECT_EQ(out, json);
    }
}

} // namespace
