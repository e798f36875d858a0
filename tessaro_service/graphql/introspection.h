#pragma once

namespace tessaro::graphql {

class Schema;

// The types through which clients read a schema (__Schema, __Type and the rest) and the
// resolvers of __schema and __type. The fields of each of those types are added by one function.
class Introspection
{
public:
    static void install(Schema &schema);

private:
    struct MetaTypes;
    static void addSchemaFields(Schema &schema, const MetaTypes &m);
    static void addTypeFields(Schema &schema, const MetaTypes &m);
    static void addFieldFields(Schema &schema, const MetaTypes &m);
    static void addInputValueFields(const MetaTypes &m);
    static void addEnumValueFields(const MetaTypes &m);
    static void addDirectiveFields(Schema &schema, const MetaTypes &m);
    static void addMetaFields(Schema &schema, const MetaTypes &m);
};

} // namespace tessaro::graphql
