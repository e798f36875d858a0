#pragma once

#include "ast.h"
#include "graphqlerror.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::graphql {

struct ParserLimits
{
    size_t maxSize = 16 * 1024 * 1024;    // bytes of request text
    size_t maxDepth = 64;                 // nesting of selection sets, lists and input objects
    size_t maxMemory = 256 * 1024 * 1024; // bytes of syntax tree nodes
};

struct ParseResult
{
    std::unique_ptr<Document> document; // null when the text could not be parsed
    std::optional<GraphqlError> error;
};

// Turns request text into an executable document. Knows nothing of any schema.
class Parser
{
public:
    static ParseResult parse(std::string text, const ParserLimits &limits = ParserLimits());

    // Parses one constant value literal (no variables), such as a default value. Decoded
    // strings are kept in arena; names point into text, which must outlive the value.
    static std::optional<Value> parseConstValue(std::string_view text,
                                                std::deque<std::string> &arena,
                                                std::string *errorMessage = nullptr);
};

} // namespace tessaro::graphql
