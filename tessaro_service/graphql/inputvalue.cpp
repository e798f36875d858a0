#include "inputvalue.h"

namespace tessaro::graphql {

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

InputValue InputValue::defaultOf(const InputValueDefinition &definition,
                                 const VariableValues *variables)
{
    if (definition.defaultValue)
        return InputValue(&*definition.defaultValue, definition.type, variables);
    return InputValue();
}

} // namespace tessaro::graphql
