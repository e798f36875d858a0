/*
 * Takes a request through its stages and stops at the first one that fails, so the executor only
 * sees a document that parsed and validated. The public overloads all end in run(), which keeps
 * the document, the parsed variables and their arena as locals until execution has returned.
 * Failures before execution go through failedResponse(), which gives them one JSON shape.
 */
#include "request.h"

#include "executor.h"
#include "jsonvariables.h"
#include "validator.h"

namespace tessaro::graphql {

namespace {

// The JSON is written while errors still holds its entries; only then is the list moved into the
// response.
Response failedResponse(std::vector<GraphqlError> errors)
{
    std::string out = "{\"data\":null,\"errors\":";
    appendErrorsJson(out, errors);
    out += '}';
    return {std::move(out), true, std::move(errors)};
}

// Reads the text from its own parameter and not from request.text, so a caller that owns a string
// can move it through to the parser without a copy.
Response run(const Schema &schema, std::string text, const Request &request)
{
    ParseResult parsed = Parser::parse(std::move(text), request.limits);
    if (!parsed.document)
        return failedResponse({*parsed.error});
    std::vector<GraphqlError> errors = Validator::validate(*parsed.document, schema);
    if (!errors.empty())
        return failedResponse(std::move(errors));

    // Both are declared outside the branch because execution.variables points into them, so they
    // must last until Executor::execute() returns.
    std::deque<std::string> arena;
    std::optional<Value> variables;
    if (!request.variablesJson.empty()) {
        std::string message;
        variables = JsonVariables::parse(request.variablesJson, arena, &message);
        if (!variables)
            return failedResponse({{"Variables are invalid JSON: " + message, {}, {}, false}});
    }
    ExecutionRequest execution;
    execution.document = parsed.document.get();
    execution.schema = &schema;
    execution.context = request.context;
    execution.rootValue = request.rootValue;
    execution.rootTag = request.rootTag;
    execution.variables = variables ? &*variables : nullptr;
    execution.operationName = request.operationName;
    execution.limits = request.executionLimits;
    Response response;
    response.json.reserve(256 + parsed.document->source.size());
    response.hasErrors = Executor::execute(execution, response.json, &response.errors);
    return response;
}

} // namespace

Response execute(const Schema &schema, const Request &request)
{
    return run(schema, request.text, request);
}

std::string executeRequest(const Schema &schema, const Request &request)
{
    return execute(schema, request).json;
}

Response execute(const Schema &schema, std::string text, void *context)
{
    Request request;
    request.context = context;
    return run(schema, std::move(text), request);
}

std::string executeRequest(const Schema &schema, std::string text, void *context)
{
    return execute(schema, std::move(text), context).json;
}

} // namespace tessaro::graphql
