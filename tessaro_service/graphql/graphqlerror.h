#pragma once

#include "ast.h"

#include <string>
#include <variant>
#include <vector>

namespace tessaro::graphql {

// One entry of a path: a response name or a list index.
using PathSegment = std::variant<std::string, int64_t>;

// An error of a response: "message", "locations" (null when empty) and, for errors raised
// while resolving a field, "path".
struct GraphqlError
{
    std::string message;
    std::vector<Location> locations;
    std::vector<PathSegment> path;
    bool hasPath = false;
};

// Appends the error list as a JSON array.
void appendErrorsJson(std::string &out, const std::vector<GraphqlError> &errors);

// Appends text as a JSON string literal, quotes included.
void appendJsonString(std::string &out, std::string_view text);

} // namespace tessaro::graphql
