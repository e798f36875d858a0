#include "request.h"
#include "serviceschema.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tessaro {
namespace {

namespace json = boost::json;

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
    for (std::string line; std::getline(lines, line);)
        ++(line.rfind("Query.", 0) == 0 ? queries : mutations);
    EXPECT_EQ(queries, 60u);
    EXPECT_EQ(mutations, 34u);
}

} // namespace
} // namespace tessaro
