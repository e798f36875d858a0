#pragma once

namespace tessaro::graphql {

class Schema;

// The types through which clients read a schema (__Schema, __Type and the rest) and the
// resolvers of __schema and __type.
class Introspection
{
public:
    static void install(Schema &schema);
};

} // namespace tessaro::graphql
