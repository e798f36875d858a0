/*
 * Compares the root fields of the service's GraphQL schema with text files kept in the test data
 * directory. The schema is asked through introspection inside the test process, with no service
 * running, and the answer is flattened to one line per entry so that a difference is easy to read.
 * The order of the lines counts as well as their content. A new root field therefore needs both
 * data files and the totals in the last test brought up to date.
 */
#include "request.h"
#include "serviceschema.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessaro {
namespace {

namespace json = boost::json;

// Works from the outside in: a non-null list of non-null X arrives as NON_NULL, LIST, NON_NULL, X
// and becomes "[X!]!". Wrapper types have no name of their own, so only the innermost level reads
// one.
std::string typeText(const json::value &type)
{
    const std::string kind(type.at("kind").as_string());
    if (kind == "NON_NULL")
        return typeText(type.at("ofType")) + "!";
    if (kind == "LIST")
        return "[" + typeText(type.at("ofType")) + "]";
    return std::string(type.at("name").as_string());
}

// One line per root field: "root.name(argument: Type, ...): Type", in schema order.
std::string rootSignatures()
{
    // Four levels, just enough for "[X!]!". The last one asks for no ofType, so a type nested more
    // deeply would make typeText() throw on the absent key.
    const char *typeRef = "kind name ofType { kind name ofType { kind name ofType { kind name } } }";
    const std::string query = std::string("{ __schema { queryType { fields { name type { ")
                              + typeRef + " } args { name type { " + typeRef
                              + " } } } } mutationType { fields " + "{ name type { " + typeRef
                              + " } args { name type { " + typeRef + " } } } } } }";
    const json::value result = json::parse(graphql::executeRequest(serviceSchema(), query, nullptr));
    std::string lines;
    for (const char *root : {"queryType", "mutationType"}) {
        for (const json::value &field :
             result.at("data").at("__schema").at(root).at("fields").as_array()) {
            // Wrapped in std::string because comparing two plain C strings would compare their
            // addresses.
            lines += std::string(root == std::string("queryType") ? "Query." : "Mutation.");
            lines += std::string(field.at("name").as_string()) + "(";
            bool first = true;
            for (const json::value &argument : field.at("args").as_array()) {
                lines += (first ? "" : ", ") + std::string(argument.at("name").as_string()) + ": "
                         + typeText(argument.at("type"));
                first = false;
            }
            lines += "): " + typeText(field.at("type")) + "\n";
        }
    }
    return lines;
}

// One line per root field and argument with its description: "root.name: text" and
// "root.name(argument): text".
std::string rootDescriptions()
{
    const std::string fields = "fields { name description args { name description } }";
    const std::string query = "{ __schema { queryType { " + fields + " } mutationType { " + fields
                              + " } } }";
    const json::value result = json::parse(graphql::executeRequest(serviceSchema(), query, nullptr));
    std::string lines;
    for (const char *root : {"queryType", "mutationType"}) {
        const std::string prefix = root == std::string("queryType") ? "Query." : "Mutation.";
        for (const json::value &field :
             result.at("data").at("__schema").at(root).at("fields").as_array()) {
            const std::string name = prefix + std::string(field.at("name").as_string());
            const json::value &text = field.at("description");
            // A missing description is null and is written as empty text, so the line stays in
            // place with nothing after the colon.
            lines += name + ": " + (text.is_null() ? "" : std::string(text.as_string())) + "\n";
            for (const json::value &argument : field.at("args").as_array()) {
                const json::value &argumentText = argument.at("description");
                lines += name + "(" + std::string(argument.at("name").as_string()) + "): "
                         + (argumentText.is_null() ? "" : std::string(argumentText.as_string()))
                         + "\n";
            }
        }
    }
    return lines;
}

TEST(SchemaShapeTest, RootFieldsKeepTheirDescriptions)
{
    const std::string actual = rootDescriptions();
    // With the variable set to a path, the test writes the current text there and passes without
    // comparing, which is how a new expected file is made.
    if (const char *out = std::getenv("TESSARO_WRITE_ROOT_DESCRIPTIONS")) {
        std::ofstream(out) << actual;
        return;
    }
    std::ifstream file(std::string(TESSARO_TEST_DATA_DIR) + "/rootdescriptions.txt");
    std::stringstream expected;
    // A file that cannot be opened leaves the expected text empty, so the comparison fails rather
    // than passing unnoticed.
    expected << file.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

TEST(SchemaShapeTest, RootsHoldTheirFieldsInBuilderOrder)
{
    std::ifstream file(std::string(TESSARO_TEST_DATA_DIR) + "/rootfields.txt");
    std::stringstream expected;
    expected << file.rdbuf();
    const std::string actual = rootSignatures();
    EXPECT_EQ(actual, expected.str());
    std::size_t queries = 0;
    std::size_t mutations = 0;
    std::istringstream lines(actual);
    // Each line begins with "Query." or "Mutation.", and the conditional picks the counter to
    // raise. The fixed totals fail even when the data file was changed together with the schema.
    for (std::string line; std::getline(lines, line);)
        ++(line.rfind("Query.", 0) == 0 ? queries : mutations);
    EXPECT_EQ(queries, 60u);
    EXPECT_EQ(mutations, 34u);
}

} // namespace
} // namespace tessaro
