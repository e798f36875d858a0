#pragma once

// What the validator finds out about a document's nodes, kept beside the document so that the
// parsed nodes stay as the parser made them: the definition and parent type of every field and
// the schema type of every variable. The executor reads them instead of looking anything up.

#include "ast.h"
#include "type.h"

#include <deque>
#include <vector>

namespace tessaro::graphql {

class ValidationNotes
{
public:
    explicit ValidationNotes(const Document &document)
        : m_fields(document.fieldCount)
        , m_variableTypes(document.variableCount, nullptr)
    {
    }

    // The field's definition and the object type it was selected on (null before validation
    // reached the field).
    const FieldDefinition *definition(const Selection &field) const
    {
        return m_fields[field.index].definition;
    }
    const Type *parentType(const Selection &field) const
    {
        return m_fields[field.index].parentType;
    }
    const Type *variableType(const VariableDefinition &variable) const
    {
        return m_variableTypes[variable.index];
    }

    void setField(const Selection &field, const FieldDefinition *definition, const Type *parent)
    {
        m_fields[field.index] = {definition, parent};
    }
    void setVariableType(const VariableDefinition &variable, const Type *type)
    {
        m_variableTypes[variable.index] = type;
    }
    // A list or non-null wrapper of a variable's type, kept as long as the notes.
    const Type *wrap(TypeKind kind, const Type *inner)
    {
        Type &wrapper = m_wrappers.emplace_back();
        wrapper.kind = kind;
        wrapper.ofType = inner;
        return &wrapper;
    }

private:
    struct FieldNote
    {
        const FieldDefinition *definition = nullptr;
        const Type *parentType = nullptr;
    };

    std::vector<FieldNote> m_fields;
    std::vector<const Type *> m_variableTypes;
    std::deque<Type> m_wrappers;
};

} // namespace tessaro::graphql
