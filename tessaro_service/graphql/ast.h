#pragma once

// Nodes of an executable GraphQL document. Names and undecoded texts are views into the
// document's own copy of the request text; decoded strings live in the document's arena.
// The validator annotates field nodes with their definitions so that the executor needs no
// lookups of its own.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "type.h"
#include "value.h"

namespace tessaro::graphql {

class Schema;

struct TypeNode
{
    enum class Kind : uint8_t { Named, List, NonNull };
    Kind kind = Kind::Named;
    std::string_view name;
    Location location;
    std::unique_ptr<TypeNode> ofType;
};

struct Argument
{
    std::string_view name;
    Location location;
    Value value;
};

struct Directive
{
    std::string_view name;
    Location location;
    std::vector<Argument> arguments;
};

struct Selection;

struct SelectionSet
{
    Location location;
    std::vector<Selection> selections;
};

struct Selection
{
    enum class Kind : uint8_t { Field, FragmentSpread, InlineFragment };

    Kind kind = Kind::Field;
    Location location;
    std::string_view alias; // Field: empty when none
    std::string_view name;  // Field name, fragment name of a spread, type condition (may be empty)
    std::vector<Argument> arguments;
    std::vector<Directive> directives;
    std::unique_ptr<SelectionSet> selectionSet; // Field (may be null), InlineFragment

    // Written by the validator: the definition of a field and the type of its object.
    mutable const FieldDefinition *definition = nullptr;
    mutable const Type *parentType = nullptr;

    std::string_view responseName() const { return alias.empty() ? name : alias; }
};

struct VariableDefinition
{
    std::string_view name;
    Location location;
    TypeNode type;
    bool hasDefault = false;
    Value defaultValue;
    std::vector<Directive> directives;
    mutable const Type *resolvedType = nullptr; // written by the validator
};

enum class OperationType : uint8_t { Query, Mutation, Subscription };

struct OperationDefinition
{
    OperationType operation = OperationType::Query;
    std::string_view name; // empty when anonymous
    Location location;
    std::vector<VariableDefinition> variables;
    std::vector<Directive> directives;
    SelectionSet selectionSet;
};

struct FragmentDefinition
{
    std::string_view name;
    Location location;
    std::string_view typeCondition;
    Location typeConditionLocation;
    std::vector<Directive> directives;
    SelectionSet selectionSet;
};

// A type system definition met in a request: kept only to be refused by validation.
struct OtherDefinition
{
    std::string_view keyword;
    std::string_view name;
    Location location;
};

struct Definition
{
    enum class Kind : uint8_t { Operation, Fragment, Other };
    Kind kind = Kind::Operation;
    size_t index = 0; // into the matching vector of the document
};

struct Document
{
    std::string source;            // the request text; every view points into it or the arena
    std::deque<std::string> arena; // decoded strings
    std::vector<Definition> definitions;
    std::vector<OperationDefinition> operations;
    std::vector<FragmentDefinition> fragments;
    std::vector<OtherDefinition> others;
    std::deque<Type> variableTypes; // list and non-null wrappers of variable types
    // The first fragment of each name.
    std::unordered_map<std::string_view, const FragmentDefinition *> fragmentIndex;

    // Set by the validator when the document passed every rule against this schema.
    const Schema *validatedFor = nullptr;

    bool isValidatedFor(const Schema &schema) const { return validatedFor == &schema; }
    const FragmentDefinition *fragment(std::string_view name) const;
};

} // namespace tessaro::graphql
