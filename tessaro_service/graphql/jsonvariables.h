#pragma once

#include "value.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::graphql {

// Variable values as clients send them: a JSON object, read into a value whose strings are
// kept in the given arena.
class JsonVariables
{
public:
    static std::optional<Value> parse(std::string_view json, std::deque<std::string> &arena,
                                      std::string *errorMessage = nullptr);
};

} // namespace tessaro::graphql
