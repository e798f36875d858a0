#pragma once

#include "objecttypes.h"

namespace tessaro {

// Fills the "Mutation" root with its 34 fields, family by family, in a fixed order.
void initMutations(graphql::Schema &schema, graphql::Type &mutation, const ObjectTypes &types);

} // namespace tessaro
