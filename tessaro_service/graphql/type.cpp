/*
 * Builds and describes the types of a GraphQL schema. Object fields, input fields, arguments and
 * enum values are added one at a time, and the builder calls chain. Defaults arrive as literal
 * text and are parsed on the spot; a bad one is queued in m_buildErrors instead of stopping the
 * build. buildIndex belongs after the last addField, because field() finds only what the index
 * holds.
 */
#include "type.h"

#include "parser.h"
#include "schema.h"

namespace tessaro::graphql {

bool Type::isInputType() const
{
    // Wrappers don't matter here: [Int!] is an input type because Int is one.
    const Type *named = namedType();
    return named->kind == TypeKind::Scalar || named->kind == TypeKind::Enum
           || named->kind == TypeKind::InputObject;
}

bool Type::isOutputType() const
{
    const Type *named = namedType();
    return named->kind != TypeKind::InputObject;
}

const Type *Type::namedType() const
{
    // Follows ofType to the innermost type, so [Int!]! passes through non-null, list and non-null
    // before it ends at Int.
    const Type *t = this;
    while (t->ofType)
        t = t->ofType;
    return t;
}

std::string Type::toString() const
{
    switch (kind) {
    case TypeKind::List:
        return "[" + ofType->toString() + "]";
    case TypeKind::NonNull:
        return ofType->toString() + "!";
    default:
        return name;
    }
}

InputValueDefinition Type::makeInputValue(std::string valueName, const Type *valueType,
                                          std::string valueDescription, std::string defaultLiteral)
{
    InputValueDefinition definition;
    definition.name = std::move(valueName);
    definition.description = std::move(valueDescription);
    definition.type = valueType;
    // An empty literal means no default at all, so an empty string as default has to be passed as
    // a quoted literal. m_schema must be set before a non-empty default is given.
    if (!defaultLiteral.empty()) {
        // The literal is kept by the schema so that the parsed value's views stay valid.
        std::deque<std::string> &arena = m_schema->arena();
        // The arena is a deque, so later additions at its end leave the views into earlier strings
        // intact.
        arena.push_back(std::move(defaultLiteral));
        std::string message;
        definition.defaultValue = Parser::parseConstValue(arena.back(), arena, &message);
        if (definition.defaultValue)
            printValue(definition.defaultText, *definition.defaultValue);
        else
            m_buildErrors.push_back("Default value of \"" + name + "." + definition.name
                                    + "\" is not a literal: " + message);
    }
    return definition;
}

Type::FieldBuilder Type::addField(std::string fieldName, const Type *fieldType, Resolver resolver,
                                  std::string fieldDescription)
{
    auto definition = std::make_unique<FieldDefinition>();
    definition->name = std::move(fieldName);
    definition->type = fieldType;
    definition->resolver = std::move(resolver);
    definition->description = std::move(fieldDescription);
    fields.push_back(std::move(definition));
    // The builder points at the heap object and not at the vector slot, so it stays usable when
    // more fields are added.
    return FieldBuilder(*this, *fields.back());
}

Type::FieldBuilder &Type::FieldBuilder::argument(std::string argumentName, const Type *argumentType,
                                                 std::string argumentDescription,
                                                 std::string defaultLiteral)
{
    m_field->arguments.push_back(m_owner.makeInputValue(std::move(argumentName), argumentType,
                                                        std::move(argumentDescription),
                                                        std::move(defaultLiteral)));
    return *this;
}

Type::FieldBuilder &Type::FieldBuilder::deprecate(std::string reason)
{
    m_field->deprecated = true;
    m_field->deprecationReason = std::move(reason);
    return *this;
}

Type &Type::addInputField(std::string fieldName, const Type *fieldType,
                          std::string fieldDescription, std::string defaultLiteral)
{
    inputFields.push_back(makeInputValue(std::move(fieldName), fieldType,
                                         std::move(fieldDescription), std::move(defaultLiteral)));
    return *this;
}

Type &Type::addEnumValue(std::string valueName, std::string valueDescription)
{
    EnumValueDefinition value;
    value.name = std::move(valueName);
    value.description = std::move(valueDescription);
    enumValues.push_back(std::move(value));
    return *this;
}

void Type::buildIndex()
{
    // Keys are views into the definitions' own names, so a name must not change once indexed. For
    // a repeated name emplace keeps the earlier field.
    m_fieldIndex.clear();
    m_fieldIndex.reserve(fields.size());
    for (const auto &f : fields)
        m_fieldIndex.emplace(f->name, f.get());
}

} // namespace tessaro::graphql
