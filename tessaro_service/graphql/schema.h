#pragma once

#include "type.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro::graphql {

// A schema: its named types, the root types and the directives. Built once, then finished with
// finish(), after which it is immutable and may be shared by any number of threads; the
// context of each request reaches the resolvers through execute(). A schema does not move.
class Schema
{
public:
    Schema();
    Schema(const Schema &) = delete;
    Schema &operator=(const Schema &) = delete;

    const Type *intType() const { return m_int; }
    const Type *floatType() const { return m_float; }
    const Type *stringType() const { return m_string; }
    const Type *booleanType() const { return m_boolean; }
    const Type *idType() const { return m_id; }

    Type &addScalar(std::string name, std::string description = std::string(),
                    ScalarInputCheck inputCheck = nullptr);
    Type &addEnum(std::string name, std::string description = std::string());
    Type &addObject(std::string name, std::string description = std::string());
    Type &addInputObject(std::string name, std::string description = std::string());

    const Type *list(const Type *ofType);
    const Type *nonNull(const Type *ofType);

    void setQueryType(const Type *type) { m_query = type; }
    void setMutationType(const Type *type) { m_mutation = type; }
    void setDescription(std::string description) { m_description = std::move(description); }

    // Adds the introspection types, checks the schema and builds the lookup tables. Answers
    // the problems found; the schema is usable only when there are none.
    std::vector<std::string> finish();
    bool isFinished() const { return m_finished; }

    const Type *queryType() const { return m_query; }
    const Type *mutationType() const { return m_mutation; }
    const std::string &description() const { return m_description; }
    const Type *type(std::string_view name) const;
    const std::deque<Type> &types() const { return m_types; }
    const std::vector<DirectiveDefinition> &directives() const { return m_directives; }
    const DirectiveDefinition *directive(std::string_view name) const;

    // Fields every type has (__typename) or the query root has (__schema, __type).
    const FieldDefinition *typenameField() const { return &m_typenameField; }
    const FieldDefinition *schemaField() const { return &m_schemaField; }
    const FieldDefinition *typeField() const { return &m_typeField; }

    // Finds a field of an object type, the meta fields included.
    const FieldDefinition *fieldOf(const Type *parent, std::string_view name) const;

    // Storage for literals of default values that must live as long as the schema.
    std::deque<std::string> &arena() { return m_arena; }

private:
    friend class Introspection;
    Type &addNamed(TypeKind kind, std::string name, std::string description);

    std::deque<Type> m_types;
    std::deque<Type> m_wrappers;
    std::map<const Type *, const Type *> m_lists;
    std::map<const Type *, const Type *> m_nonNulls;
    std::unordered_map<std::string_view, const Type *> m_typeIndex;
    std::vector<DirectiveDefinition> m_directives;
    std::deque<std::string> m_arena;
    std::string m_description;
    const Type *m_int = nullptr;
    const Type *m_float = nullptr;
    const Type *m_string = nullptr;
    const Type *m_boolean = nullptr;
    const Type *m_id = nullptr;
    const Type *m_query = nullptr;
    const Type *m_mutation = nullptr;
    FieldDefinition m_typenameField;
    FieldDefinition m_schemaField;
    FieldDefinition m_typeField;
    bool m_finished = false;
};

} // namespace tessaro::graphql
