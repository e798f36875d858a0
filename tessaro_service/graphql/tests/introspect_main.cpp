// Answers one request read from standard input against the pets schema and prints the
// response; the conformance check feeds it the reference implementation's introspection query.
// With --validate, reads one document per line and prints, per line, the number of
// validation errors (-1 for a syntax error), for comparison with the reference's validator.

#include "exampleschema.h"
#include "parser.h"
#include "request.h"
#include "validator.h"

#include <iostream>
#include <iterator>

int main(int argc, char **argv)
{
    using namespace tessaro::graphql;
    test::ExampleSchema example;
    for (const std::string &problem : example.problems)
        std::cerr << problem << '\n';
    if (!example.problems.empty())
        return 2;
    if (argc > 1 && std::string(argv[1]) == "--validate") {
        std::string line;
        while (std::getline(std::cin, line)) {
            ParseResult parsed = Parser::parse(line);
            if (!parsed.document)
                std::cout << -1 << '\n';
            else
                std::cout << Validator::validate(*parsed.document, example.schema).size() << '\n';
        }
        return 0;
    }
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    test::Context context;
    std::cout << executeRequest(example.schema, std::move(text), &context) << '\n';
    return 0;
}
