#include "parser.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaro::graphql;

namespace {

const char *const kitchenSink = R"GQL(# a comment
query queryName($foo: ComplexType, $site: Site = MOBILE, $list: [Int!]! = [1, 2]) @onQuery {
  whoever123is: node(id: [123, 456]) {
    id ,
    ... on User @onInlineFragment {
      field2 {
        id ,
        alias: field1(first:10, after:$foo,) @include(if: $foo) {
          id,
          ...frag @onFragmentSpread
        }
      }
    }
    ... @skip(unless: $foo) {
      id
    }
    ... {
      id
    }
  }
}

mutation likeStory @onMutation {
  like(story: 123) @onField {
    story {
      id @onField
    }
  }
}

subscription StoryLikeSubscription($input: StoryLikeSubscribeInput @onVariableDefinition) {
  storyLikeSubscribe(input: $input) { story { likers { count } } }
}

fragment frag on Friend @onFragmentDefinition {
  foo(size: $size, bar: $b, obj: {key: "value", block: """
      block string uses \"""
  """})
}

{
  unnamed(truthy: true, falsy: false, nullish: null, float: -1.5e3, enum: RED),
  query
}
)GQL";

TEST(Parser, KitchenSinkDocument)
{
    ParseResult result = Parser::parse(kitchenSink);
    ASSERT_TRUE(result.document) << result.error->message;
    const Document &d = *result.document;
    ASSERT_EQ(d.operations.size(), 4u);
    ASSERT_EQ(d.fragments.size(), 1u);
    ASSERT_EQ(d.definitions.size(), 5u);

    const OperationDefinition &query = d.operations[0];
    EXPECT_EQ(query.name, "queryName");
    EXPECT_EQ(query.location.line, 2u);
    EXPECT_EQ(query.location.column, 1u);
    ASSERT_EQ(query.variables.size(), 3u);
    EXPECT_EQ(query.variables[1].defaultValue.kind, Value::Kind::Enum);
    EXPECT_EQ(query.variables[2].type.kind, TypeNode::Kind::NonNull);
    EXPECT_EQ(query.variables[2].type.ofType->kind, TypeNode::Kind::List);
    EXPECT_EQ(query.variables[2].type.ofType->ofType->kind, TypeNode::Kind::NonNull);
    EXPECT_EQ(query.variables[2].defaultValue.list.size(), 2u);
    EXPECT_EQ(query.directives.at(0).name, "onQuery");

    const Selection &node = query.selectionSet.selections.at(0);
    EXPECT_EQ(node.alias, "whoever123is");
    EXPECT_EQ(node.name, "node");
    EXPECT_EQ(node.location.line, 3u);
    EXPECT_EQ(node.location.column, 3u);
    ASSERT_EQ(node.arguments.at(0).value.list.size(), 2u);
    EXPECT_EQ(node.arguments[0].value.list[1].integer, 456);
    const auto &inner = node.selectionSet->selections;
    ASSERT_EQ(inner.size(), 4u);
    EXPECT_EQ(inner[1].kind, Selection::Kind::InlineFragment);
    EXPECT_EQ(inner[1].name, "User");
    EXPECT_EQ(inner[2].kind, Selection::Kind::InlineFragment);
    EXPECT_EQ(inner[2].name, "");
    EXPECT_EQ(inner[2].directives.at(0).name, "skip");
    const Selection &alias = inner[1].selectionSet->selections.at(0).selectionSet->selections.at(1);
    EXPECT_EQ(alias.alias, "alias");
    EXPECT_EQ(alias.arguments.size(), 2u);
    EXPECT_EQ(alias.arguments[1].value.kind, Value::Kind::Variable);
    EXPECT_TRUE(alias.arguments[1].value.hasVariables);
    EXPECT_EQ(alias.selectionSet->selections.at(1).kind, Selection::Kind::FragmentSpread);
    EXPECT_EQ(alias.selectionSet->selections[1].name, "frag");

    EXPECT_EQ(d.operations[1].operation, OperationType::Mutation);
    EXPECT_EQ(d.operations[2].operation, OperationType::Subscription);
    EXPECT_EQ(d.operations[2].variables.at(0).directives.at(0).name, "onVariableDefinition");

    const FragmentDefinition &fragment = d.fragments[0];
    EXPECT_EQ(fragment.typeCondition, "Friend");
    const Value &object = fragment.selectionSet.selections.at(0).arguments.at(2).value;
    ASSERT_EQ(object.kind, Value::Kind::Object);
    EXPECT_EQ(object.field("key")->text, "value");
    EXPECT_EQ(object.field("block")->text, "block string uses \"\"\"");

    const OperationDefinition &shorthand = d.operations[3];
    EXPECT_TRUE(shorthand.name.empty());
    const auto &args = shorthand.selectionSet.selections.at(0).arguments;
    ASSERT_EQ(args.size(), 5u);
    EXPECT_TRUE(args[0].value.boolean);
    EXPECT_EQ(args[1].value.kind, Value::Kind::Boolean);
    EXPECT_EQ(args[2].value.kind, Value::Kind::Null);
    EXPECT_DOUBLE_EQ(args[3].value.number, -1500.0);
    EXPECT_EQ(args[4].value.kind, Value::Kind::Enum);
    // Keywords are ordinary names in a selection.
    EXPECT_EQ(shorthand.selectionSet.selections.at(1).name, "query");
}

struct StringCase
{
    const char *name;
    std::string literal;
    std::string expected;
};

TEST(Parser, StringLiterals)
{
    const StringCase cases[] = {
        {"plain", R"("simple")", "simple"},
        {"escapes", R"("\" \\ \/ \b \f \n \r \t")", "\" \\ / \b \f \n \r \t"},
        {"unicode escape", R"("caf\u00e9 \u20AC")", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"surrogate pair", R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {"braced escape", R"("\u{1F600}")", "\xF0\x9F\x98\x80"},
        {"raw carriage return taken as is", "\"a\rb\"", "a\rb"},
        {"raw tab and control characters taken as is",
         "\"a\tb\x01"
         "c\"",
         "a\tb\x01"
         "c"},
        {"utf-8 passes", "\"\xC3\xBC\"", "\xC3\xBC"},
        {"block string dedent", "\"\"\"\n    Hello,\n      World!\n\n    Yours\n  \"\"\"",
         "Hello,\n  World!\n\nYours"},
        {"block string keeps escapes raw", R"("""a \n \u0041 \""" b""")", "a \\n \\u0041 \"\"\" b"},
    };
    for (const StringCase &c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult result = Parser::parse("{ f(a: " + c.literal + ") }");
        ASSERT_TRUE(result.document) << result.error->message;
        EXPECT_EQ(result.document->operations[0].selectionSet.selections[0].arguments[0].value.text,
                  c.expected);
    }
}

struct ErrorCase
{
    const char *name;
    std::string text;
    std::string message;
    uint32_t line;
    uint32_t column;
};

TEST(Parser, SyntaxErrorsCarryLineAndColumn)
{
    const ErrorCase cases[] = {
        {"empty document", "", "Syntax Error: Unexpected <EOF>.", 1, 1},
        {"unclosed selection", "{ a", "Syntax Error: Expected Name, found <EOF>.", 1, 4},
        {"missing selection", "query Q", "Syntax Error: Expected \"{\", found <EOF>.", 1, 8},
        {"bad token on second line", "{\n  a ? }", "Syntax Error: Unexpected character: \"?\".", 2,
         5},
        {"unterminated string", "{ a(b: \"x) }", "Syntax Error: Unterminated string.", 1, 13},
        {"line feed in string", "{ a(b: \"x\ny\") }", "Syntax Error: Unterminated string.", 1, 10},
        {"bad escape", R"({ a(b: "\x") })",
         "Syntax Error: Invalid character escape sequence: \"\\x\".", 1, 9},
        {"bad unicode escape", R"({ a(b: "\u12G4") })",
         "Syntax Error: Invalid Unicode escape sequence.", 1, 9},
        {"lone surrogate", R"({ a(b: "\uD800") })",
         "Syntax Error: Invalid Unicode escape sequence.", 1, 9},
        {"leading zero", "{ a(b: 01) }", "Syntax Error: Invalid number, unexpected digit after 0.",
         1, 9},
        {"number followed by name", "{ a(b: 1x) }", "Syntax Error: Invalid number, expected digit.",
         1, 9},
        {"variable in constant default", "query ($a: Int = $b) { a }",
         "Syntax Error: Unexpected \"$\".", 1, 18},
        {"fragment named on", "fragment on on T { a }", "Syntax Error: Unexpected Name \"on\".", 1,
         10},
        {"columns count characters", "{ \xC3\xA9 \xC3\xA9 }",
         "Syntax Error: Unexpected character: U+00E9.", 1, 3},
        {"columns after long multibyte text",
         "{ a(b: \"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x82\xAC"
         "\xF0\x9F\x98\x80\") ? }",
         "Syntax Error: Unexpected character: \"?\".", 1, 22},
        {"control character", "{ a \x01 }", "Syntax Error: Unexpected character: U+0001.", 1, 5},
        {"crlf line ends", "{\r\n\r\n  a(b: ) }", "Syntax Error: Unexpected \")\".", 3, 8},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult result = Parser::parse(c.text);
        ASSERT_FALSE(result.document);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->message, c.message);
        ASSERT_EQ(result.error->locations.size(), 1u);
        EXPECT_EQ(result.error->locations[0].line, c.line);
        EXPECT_EQ(result.error->locations[0].column, c.column);
    }
}

TEST(Parser, LimitsRefuseHostileDocuments)
{
    ParserLimits limits;
    limits.maxDepth = 10;
    limits.maxSize = 1000;

    EXPECT_FALSE(Parser::parse(std::string(200, '[') + "{", limits).document);
    ParseResult deep
        = Parser::parse("{ a(b: " + std::string(20, '[') + std::string(20, ']') + ") }", limits);
    ASSERT_FALSE(deep.document);
    EXPECT_EQ(deep.error->message, "Syntax Error: Document nesting is too deep.");

    std::string selections = "{ a";
    for (int i = 0; i < 12; ++i)
        selections = "{ a " + selections + " }";
    EXPECT_FALSE(Parser::parse(selections, limits).document);

    ParseResult large = Parser::parse("{ a }" + std::string(1000, ' '), limits);
    ASSERT_FALSE(large.document);
    EXPECT_EQ(large.error->message, "Syntax Error: Document is too large.");

    // Far beyond the default depth, without exhausting the stack.
    ParseResult veryDeep = Parser::parse(std::string(100000, '{'));
    EXPECT_FALSE(veryDeep.document);
}

TEST(Parser, TypeSystemDefinitionsAreReadOver)
{
    ParseResult result = Parser::parse(
        "\"desc\" type Foo { a: Int } scalar Date { b } extend type Bar @x { c: Int } "
        "directive @d on FIELD query Q { d }");
    ASSERT_TRUE(result.document) << result.error->message;
    const Document &d = *result.document;
    ASSERT_EQ(d.others.size(), 4u);
    EXPECT_EQ(d.others[0].name, "Foo");
    EXPECT_EQ(d.others[1].name, "Date");
    EXPECT_EQ(d.others[2].name, "Bar");
    EXPECT_EQ(d.others[3].name, "d");
    ASSERT_EQ(d.operations.size(), 2u); // the shorthand after the scalar, and Q
    EXPECT_EQ(d.operations[1].name, "Q");
}

TEST(Parser, ConstValues)
{
    std::deque<std::string> arena;
    auto value = Parser::parseConstValue(R"({a: [1, 2.5, "x\n"], b: ENUM, c: null})", arena);
    ASSERT_TRUE(value);
    std::string printed;
    printValue(printed, *value);
    EXPECT_EQ(printed, R"({a: [1, 2.5, "x\n"], b: ENUM, c: null})");
    EXPECT_FALSE(Parser::parseConstValue("$a", arena));
    EXPECT_FALSE(Parser::parseConstValue("1 2", arena));
}

} // namespace
