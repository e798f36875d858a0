// Building a schema: finish() reports what would make it unusable.

#include "resolvedvalue.h"
#include "schema.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessaro::graphql;

namespace {

ResolvedValue nothing(const ResolverParams &)
{
    return ResolvedValue();
}

struct SchemaCase
{
    const char *name;
    std::function<void(Schema &, Type &query)> build;
    std::vector<std::string> problems;
};

TEST(Schema, FinishReportsProblems)
{
    const SchemaCase cases[] = {
        {"a sound schema", [](Schema &s, Type &q) { q.addField("a", s.intType(), nothing); }, {}},
        {"no fields", [](Schema &, Type &) {}, {"Type Query must define one or more fields."}},
        {"two types of one name",
         [](Schema &s, Type &q) {
             q.addField("a", s.intType(), nothing);
             s.addEnum("Int").addEnumValue("A");
         },
         {"Schema must contain uniquely named types but contains multiple types named \"Int\"."}},
        {"field without resolver",
         [](Schema &s, Type &q) { q.addField("a", s.intType(), nullptr); },
         {"Query.a has no resolver."}},
        {"field defined twice",
         [](Schema &s, Type &q) {
             q.addField("a", s.intType(), nothing);
             q.addField("a", s.stringType(), nothing);
         },
         {"Query.a is defined more than once."}},
        {"input type as output",
         [](Schema &s, Type &q) {
             Type &in = s.addInputObject("In");
             in.addInputField("x", s.intType());
             q.addField("a", &in, nothing);
         },
         {"Query.a must have an output type."}},
        {"object type as argument",
         [](Schema &s, Type &q) { q.addField("a", s.intType(), nothing).argument("b", &q); },
         {"Query.a(b:) must have an input type."}},
        {"bad default literal",
         [](Schema &s, Type &q) {
             q.addField("a", s.intType(), nothing).argument("b", s.intType(), "", "$x");
         },
         {"Default value of \"Query.b\" is not a literal: Syntax Error: Unexpected \"$\"."}},
        {"reserved names",
         [](Schema &s, Type &q) {
             q.addField("__a", s.intType(), nothing);
             s.addEnum("E").addEnumValue("true");
         },
         {"Query.__a is not a valid field name.", "Enum value E.true is not valid."}},
    };
    for (const SchemaCase &c : cases) {
        SCOPED_TRACE(c.name);
        Schema schema;
        Type &query = schema.addObject("Query");
        schema.setQueryType(&query);
        c.build(schema, query);
        EXPECT_EQ(schema.finish(), c.problems);
        EXPECT_EQ(schema.isFinished(), c.problems.empty());
    }
}

TEST(Schema, WithoutQueryRootNothingRuns)
{
    Schema schema;
    EXPECT_EQ(schema.finish(), std::vector<std::string>{"Query root type must be provided."});
}

} // namespace
