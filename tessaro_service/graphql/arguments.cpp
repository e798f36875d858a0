#include "arguments.h"

namespace tessaro::graphql {

namespace {

InputValue defaultOf(const InputValueDefinition &definition, const VariableValues *variables)
{
    if (definition.defaultValue)
        return InputValue(&*definition.defaultValue, definition.type, variables);
    return InputValue();
}

} // namespace

InputValue Arguments::value(std::string_view name) const
{
    if (!m_definitions)
        return InputValue();
    const InputValueDefinition *definition = nullptr;
    for (const InputValueDefinition &d : *m_definitions) {
        if (d.name == name) {
            definition = &d;
            break;
        }
    }
    if (!definition)
        return InputValue();
    if (m_given) {
        for (const Argument &argument : *m_given) {
            if (argument.name != name)
                continue;
            InputValue given(&argument.value, definition->type, m_variables);
            if (!given.isAbsent())
                return given;
            break;
        }
    }
    return defaultOf(*definition, m_variables);
}

InputValue InputValue::field(std::string_view name) const
{
    if (isNull() || !m_type)
        return InputValue();
    const Type *objectType = m_type->nullableType();
    const InputValueDefinition *definition = objectType->inputField(name);
    if (!definition)
        return InputValue();
    if (const Value *given = m_value->field(name)) {
        InputValue value(given, definition->type, m_variables);
        if (!value.isAbsent())
            return value;
    }
    return defaultOf(*definition, m_variables);
}

} // namespace tessaro::graphql
