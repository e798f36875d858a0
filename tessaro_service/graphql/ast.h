#pragma once

// Nodes of an executable GraphQL document. Names and undecoded texts are views into the
// document's own copy of the request text; decoded strings live in the document's arena.
// The parser knows no schema: what the validator finds out about the nodes (definitions, types)
// is kept beside them in ValidationNotes, found by the numbers the parser gives fields and
// variables.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "value.h"

namespace tessaro::graphql {

class Schema;
class ValidationNotes;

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
    uint32_t index = 0; // Field: its number among the document's fields, in parsing order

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
    uint32_t index = 0; // its number among the document's variable definitions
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
    // The first fragment of each name.
    std::unordered_map<std::string_view, const FragmentDefinition *> fragmentIndex;
    uint32_t fieldCount = 0;    // field selections, numbered by Selection::index
    uint32_t variableCount = 0; // variable definitions, numbered by VariableDefinition::index

    // Written by the validator: its notes on the nodes, and the schema the document passed
    // every rule against (null until it has).
    std::shared_ptr<const ValidationNotes> notes;
    const Schema *validatedFor = nullptr;

    bool isValidatedFor(const Schema &schema) const { return validatedFor == &schema; }
    const FragmentDefinition *fragment(std::string_view name) const;
};

} // namespace tessaro::graphql
