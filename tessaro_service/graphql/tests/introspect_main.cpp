// Answers one request read from standard input against the pets schema and prints the
// response; the conformance check feeds it the reference implementation's introspection query.

#include "exampleschema.h"
#include "request.h"

#include <iostream>
#include <iterator>

int main()
{
    using namespace tessaro::graphql;
    test::ExampleSchema example;
    for (const std::string &problem : example.problems)
        std::cerr << problem << '\n';
    if (!example.problems.empty())
        return 2;
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    test::Context context;
    std::cout << executeRequest(example.schema, std::move(text), &context) << '\n';
    return 0;
}
