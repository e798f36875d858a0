#pragma once

#include "resolverkit.h"

// The resolvers of the "Mutation" root, one per field, named after it. mutationhelper.cpp
// declares the fields in their builder order; each resolver lives with its family.
namespace tessaro::resolvers::mutation {

// dbmutations.cpp: opening and closing the connection's project
ResolvedValue dbOpen(const ResolverParams &params);
ResolvedValue dbClose(const ResolverParams &params);

// entitymutations.cpp: the entity fields whose behaviour is their own; the others are generic
// (entitytable.h)
ResolvedValue chatMessageCreateOrUpdate(const ResolverParams &params);

// codingmutations.cpp: codings and memos, single and in batches
ResolvedValue highlightCreateOrUpdate(const ResolverParams &params);
ResolvedValue highlightRemove(const ResolverParams &params);
ResolvedValue highlightBatchCreateOrUpdate(const ResolverParams &params);
ResolvedValue highlightBatchRemove(const ResolverParams &params);
ResolvedValue memoCreateOrUpdate(const ResolverParams &params);
ResolvedValue memoRemove(const ResolverParams &params);
ResolvedValue memoBatchCreateOrUpdate(const ResolverParams &params);
ResolvedValue memoBatchRemove(const ResolverParams &params);

} // namespace tessaro::resolvers::mutation
