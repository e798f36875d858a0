#pragma once

// The type system: named types (scalars, enums, objects, input objects) and their list and
// non-null wrappers, with field, argument, enum value and directive definitions.

#include "typetag.h"
#include "value.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro::graphql {

class Arguments;
class ResolvedValue;
class Type;

enum class TypeKind : uint8_t {
    Scalar,
    Object,
    Interface,
    Union,
    Enum,
    InputObject,
    List,
    NonNull
};

enum class ScalarKind : uint8_t { Int, Float, String, Boolean, Id, Custom };

// What a resolver receives: the object whose field is resolved (null for a root field unless the
// caller gave a root value) with its type's tag, the field's arguments and the caller's context
// of this request.
struct ResolverParams
{
    const void *source;
    TypeTag sourceTag;
    const Arguments &arguments;
    void *context;

    // The source as what it is; reading it as another type aborts in debug builds.
    template<typename T>
    const T &sourceAs() const
    {
#ifndef NDEBUG
        if (sourceTag != typeTag<T>()) {
            std::fputs("GraphQL resolver read its source as a type it is not\n", stderr);
            std::abort();
        }
#endif
        return *static_cast<const T *>(source);
    }
    template<typename T>
    bool sourceIs() const
    {
        return source && sourceTag == typeTag<T>();
    }
    template<typename T>
    T *contextAs() const
    {
        return static_cast<T *>(context);
    }
};

using Resolver = std::function<ResolvedValue(const ResolverParams &)>;

// Checks an input literal of a custom scalar; null literals never reach it.
using ScalarInputCheck = std::function<bool(const Value &)>;

struct InputValueDefinition
{
    std::string name;
    std::string description;
    const Type *type = nullptr;
    std::optional<Value> defaultValue;
    std::string defaultText; // the default as a GraphQL literal, as introspection shows it
};

struct EnumValueDefinition
{
    std::string name;
    std::string description;
    bool deprecated = false;
    std::string deprecationReason;
};

class FieldDefinition
{
public:
    std::string name;
    std::string description;
    const Type *type = nullptr;
    std::vector<InputValueDefinition> arguments;
    Resolver resolver;
    bool deprecated = false;
    std::string deprecationReason;

    const InputValueDefinition *argument(std::string_view argumentName) const
    {
        for (const InputValueDefinition &a : arguments) {
            if (a.name == argumentName)
                return &a;
        }
        return nullptr;
    }
};

struct DirectiveDefinition
{
    std::string name;
    std::string description;
    std::vector<std::string> locations;
    std::vector<InputValueDefinition> arguments;
    bool repeatable = false;
};

class Type
{
public:
    TypeKind kind = TypeKind::Scalar;
    ScalarKind scalar = ScalarKind::Custom;
    std::string name; // empty for list and non-null wrappers
    std::string description;
    const Type *ofType = nullptr;                         // list and non-null wrappers
    std::vector<std::unique_ptr<FieldDefinition>> fields; // objects
    std::vector<InputValueDefinition> inputFields;        // input objects
    std::vector<EnumValueDefinition> enumValues;          // enums
    ScalarInputCheck inputCheck;                          // custom scalars, optional

    bool isNonNull() const { return kind == TypeKind::NonNull; }
    bool isList() const { return kind == TypeKind::List; }
    bool isLeaf() const { return kind == TypeKind::Scalar || kind == TypeKind::Enum; }
    bool isComposite() const
    {
        return kind == TypeKind::Object || kind == TypeKind::Interface || kind == TypeKind::Union;
    }
    bool isInputType() const;
    bool isOutputType() const;
    const Type *namedType() const;
    const Type *nullableType() const { return kind == TypeKind::NonNull ? ofType : this; }
    std::string toString() const; // "[Int!]!" style

    const FieldDefinition *field(std::string_view fieldName) const
    {
        auto it = m_fieldIndex.find(fieldName);
        return it == m_fieldIndex.end() ? nullptr : it->second;
    }
    const InputValueDefinition *inputField(std::string_view fieldName) const
    {
        for (const InputValueDefinition &f : inputFields) {
            if (f.name == fieldName)
                return &f;
        }
        return nullptr;
    }
    const EnumValueDefinition *enumValue(std::string_view valueName) const
    {
        for (const EnumValueDefinition &v : enumValues) {
            if (v.name == valueName)
                return &v;
        }
        return nullptr;
    }

    // Building an object type: adds a field and answers it so that arguments can follow.
    class FieldBuilder
    {
    public:
        FieldBuilder &argument(std::string argumentName, const Type *argumentType,
                               std::string argumentDescription = std::string(),
                               std::string defaultLiteral = std::string());
        FieldBuilder &deprecate(std::string reason = "No longer supported");
        FieldDefinition &definition() { return *m_field; }

    private:
        friend class Type;
        explicit FieldBuilder(Type &owner, FieldDefinition &f)
            : m_owner(owner)
            , m_field(&f)
        {
        }
        Type &m_owner;
        FieldDefinition *m_field;
    };

    FieldBuilder addField(std::string fieldName, const Type *fieldType, Resolver resolver,
                          std::string fieldDescription = std::string());
    Type &addInputField(std::string fieldName, const Type *fieldType,
                        std::string fieldDescription = std::string(),
                        std::string defaultLiteral = std::string());
    Type &addEnumValue(std::string valueName, std::string valueDescription = std::string());

    // Builds the field index; called when the schema is finished.
    void buildIndex();

private:
    friend class Schema;
    InputValueDefinition makeInputValue(std::string name, const Type *type, std::string description,
                                        std::string defaultLiteral);
    std::unordered_map<std::string_view, const FieldDefinition *> m_fieldIndex;
    std::vector<std::string> m_buildErrors; // bad default literals, reported by finish()
    class Schema *m_schema = nullptr;
};

} // namespace tessaro::graphql
