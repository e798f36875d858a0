#pragma once

#include "ast.h"
#include "inputvalue.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tessaro::graphql {

// The arguments of one field as its resolver sees them: literals of the document, variables
// of the request and the defaults of the definition, without copying any of them.
class Arguments
{
public:
    Arguments(const std::vector<InputValueDefinition> *definitions,
              const std::vector<Argument> *given, const VariableValues *variables)
        : m_definitions(definitions)
        , m_given(given)
        , m_variables(variables)
    {
    }

    // The argument's value; absent() when it was neither given nor has a default.
    InputValue value(std::string_view name) const;

    bool has(std::string_view name) const { return !value(name).isAbsent(); }
    std::optional<int64_t> integer(std::string_view name) const { return value(name).toInteger(); }
    std::optional<double> number(std::string_view name) const { return value(name).toNumber(); }
    std::optional<std::string_view> string(std::string_view name) const
    {
        return value(name).toString();
    }
    std::optional<bool> boolean(std::string_view name) const { return value(name).toBoolean(); }
    InputValue list(std::string_view name) const { return value(name); }
    InputValue object(std::string_view name) const { return value(name); }

private:
    const std::vector<InputValueDefinition> *m_definitions;
    const std::vector<Argument> *m_given;
    const VariableValues *m_variables;
};

} // namespace tessaro::graphql
