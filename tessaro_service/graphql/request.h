#pragma once

#include "executor.h"
#include "parser.h"
#include "schema.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::graphql {

// One request from text to response: parse, validate, execute. Answers the JSON text of
// {"data":...,"errors":[...]} ("errors" only when there are some; "data" null when the text
// could not be parsed or validated), without a line end.
struct Request
{
    std::string text;
    void *context = nullptr;
    const void *rootValue = nullptr; // the source of the root fields
    TypeTag rootTag = nullptr;       // and its type's tag (see typeTag())
    std::string_view variablesJson;  // a JSON object, or empty
    std::string_view operationName;
    ParserLimits limits;
    ExecutionLimits executionLimits;
};

// The JSON text of a response, whether it holds errors, and those errors as values (the same
// list the text ends with).
struct Response
{
    std::string json;
    bool hasErrors = false;
    std::vector<GraphqlError> errors;
};

Response execute(const Schema &schema, const Request &request);
std::string executeRequest(const Schema &schema, const Request &request);

// The common case: a request text with no variables and no operation name.
Response execute(const Schema &schema, std::string text, void *context);
std::string executeRequest(const Schema &schema, std::string text, void *context);

} // namespace tessaro::graphql
