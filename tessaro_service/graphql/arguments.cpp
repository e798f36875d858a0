#include "arguments.h"

namespace tessaro::graphql {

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
    return InputValue::defaultOf(*definition, m_variables);
}

} // namespace tessaro::graphql
