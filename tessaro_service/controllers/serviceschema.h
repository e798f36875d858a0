#pragma once

#include "schema.h"

namespace tessaro {

// The service's GraphQL schema: the object types and the "Query" and "Mutation" roots. Built
// once, on first use, and shared by every connection; resolvers find the connection they serve
// through the request's context (its UserEnv).
const graphql::Schema &serviceSchema();

} // namespace tessaro
