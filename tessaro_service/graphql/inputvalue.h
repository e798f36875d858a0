#pragma once

#include "type.h"
#include "value.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro::graphql {

// The coerced variable values of one operation run.
struct VariableValues
{
    std::vector<std::pair<std::string_view, Value>> values;
    std::deque<std::string> arena;

    const Value *find(std::string_view name) const
    {
        for (const auto &entry : values) {
            if (entry.first == name)
                return &entry.second;
        }
        return nullptr;
    }
};

// A read-only view of one input value with its type: an argument, an element of a list or a
// field of an input object. Variables inside literals are looked up as they are reached, and
// a field that an input object leaves out takes the default of its definition.
class InputValue
{
public:
    InputValue() = default;
    InputValue(const Value *value, const Type *type, const VariableValues *variables)
        : m_value(value)
        , m_type(type)
        , m_variables(variables)
    {
        if (m_value && m_value->kind == Value::Kind::Variable)
            m_value = m_variables ? m_variables->find(m_value->text) : nullptr;
    }

    bool isAbsent() const { return m_value == nullptr; }
    bool isNull() const { return !m_value || m_value->kind == Value::Kind::Null; }
    const Type *type() const { return m_type; }
    const Value *raw() const { return m_value; }

    std::optional<int64_t> toInteger() const
    {
        if (m_value && m_value->kind == Value::Kind::Int && !m_value->intOverflow)
            return m_value->integer;
        return std::nullopt;
    }
    std::optional<double> toNumber() const
    {
        if (m_value && (m_value->kind == Value::Kind::Float || m_value->kind == Value::Kind::Int))
            return m_value->number;
        return std::nullopt;
    }
    // Strings, enum names and (for ID) integers as written.
    std::optional<std::string_view> toString() const
    {
        if (m_value
            && (m_value->kind == Value::Kind::String || m_value->kind == Value::Kind::Enum
                || m_value->kind == Value::Kind::Int))
            return m_value->text;
        return std::nullopt;
    }
    std::optional<bool> toBoolean() const
    {
        if (m_value && m_value->kind == Value::Kind::Boolean)
            return m_value->boolean;
        return std::nullopt;
    }

    // Lists; a single value given where a list is expected counts as a list of one.
    size_t size() const
    {
        if (isNull())
            return 0;
        return m_value->kind == Value::Kind::List ? m_value->list.size() : 1;
    }
    InputValue operator[](size_t index) const
    {
        if (index >= size())
            return InputValue();
        const Type *itemType = elementType();
        if (m_value->kind == Value::Kind::List)
            return InputValue(&m_value->list[index], itemType, m_variables);
        return InputValue(m_value, itemType, m_variables);
    }

    // Input objects.
    InputValue field(std::string_view name) const;

    // The default of a definition as a value; absent when it has none.
    static InputValue defaultOf(const InputValueDefinition &definition,
                                const VariableValues *variables);
    bool hasField(std::string_view name) const { return !field(name).isAbsent(); }

private:
    const Type *elementType() const
    {
        const Type *t = m_type ? m_type->nullableType() : nullptr;
        return t && t->kind == TypeKind::List ? t->ofType : t;
    }

    const Value *m_value = nullptr;
    const Type *m_type = nullptr;
    const VariableValues *m_variables = nullptr;
};

} // namespace tessaro::graphql
