// Any input: parse it, validate it against the pets schema and, when it is valid, execute it.
// Nothing may crash, hang or leak whatever the text.

#include "exampleschema.h"
#include "executor.h"
#include "parser.h"
#include "validator.h"

#include <cstddef>
#include <cstdint>

using namespace tessaro::graphql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static test::ExampleSchema example;
    ParserLimits limits;
    limits.maxSize = 64 * 1024;
    ParseResult parsed = Parser::parse(std::string(reinterpret_cast<const char *>(data), size),
                                       limits);
    if (!parsed.document)
        return 0;
    if (!Validator::validate(*parsed.document, example.schema).empty())
        return 0;
    test::Context context;
    ExecutionRequest request;
    request.document = parsed.document.get();
    request.schema = &example.schema;
    request.context = &context;
    if (parsed.document->operations.size() > 1)
        request.operationName = parsed.document->operations.front().name;
    std::string response;
    Executor::execute(request, response);
    return 0;
}
