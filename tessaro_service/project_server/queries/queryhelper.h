#pragma once

#include "objecttypes.h"

namespace tessaro {

// Fills the "Query" root with its 60 fields, family by family, in a fixed order.
void initQueries(graphql::Schema &schema, graphql::Type &query, const ObjectTypes &types);

} // namespace tessaro
