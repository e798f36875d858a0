#pragma once

#include "ast.h"
#include "graphqlerror.h"
#include "schema.h"

#include <chrono>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::graphql {

// Bounds of one execution. Past either one the response is only the bound's message as its one
// error, with "data" null, and no further field is resolved.
struct ExecutionLimits
{
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    size_t maxResponseSize = std::numeric_limits<size_t>::max();
    std::string_view deadlineMessage = "The request ran longer than its time limit.";
    std::string_view responseSizeMessage = "The response is larger than its size limit.";
};

struct ExecutionRequest
{
    const Document *document = nullptr; // validated for schema
    const Schema *schema = nullptr;
    void *context = nullptr;          // handed to every resolver
    const void *rootValue = nullptr;  // the source of the root fields
    TypeTag rootTag = nullptr;        // and its type's tag (see typeTag())
    const Value *variables = nullptr; // an input object of variable values, or null
    std::string_view operationName;   // may be empty when the document has one operation
    ExecutionLimits limits;
};

// Runs one operation of a validated document and writes the whole response as JSON text:
// {"data":...} with "errors" after it when there are any. Result maps keep the order of the
// selection; mutation root fields run one after another in document order.
class Executor
{
public:
    // Answers whether the response holds errors; errors, when given, receives them as values.
    static bool execute(const ExecutionRequest &request, std::string &response,
                        std::vector<GraphqlError> *errors = nullptr);
};

} // namespace tessaro::graphql
