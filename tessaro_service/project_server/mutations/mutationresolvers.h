#pragma once

#include "resolverkit.h"

// The resolvers of the "Mutation" root, one per field, named after it. mutationhelper.cpp
// declares the fields in their builder order; each resolver lives with its family.
namespace tessaro::resolvers::mutation {

// dbmutations.cpp: opening and closing the connection's project
ResolvedValue dbOpen(const ResolverParams &params);
ResolvedValue dbClose(const ResolverParams &params);

// entitymutations.cpp: create-or-update and remove of the entities
ResolvedValue groupCreateOrUpdate(const ResolverParams &params);
ResolvedValue groupRemove(const ResolverParams &params);
ResolvedValue groupMotifCreateOrUpdate(const ResolverParams &params);
ResolvedValue groupMotifRemove(const ResolverParams &params);
ResolvedValue preferenceCreateOrUpdate(const ResolverParams &params);
ResolvedValue preferenceRemove(const ResolverParams &params);
ResolvedValue questionAnswerCreateOrUpdate(const ResolverParams &params);
ResolvedValue questionAnswerRemove(const ResolverParams &params);
ResolvedValue questionCreateOrUpdate(const ResolverParams &params);
ResolvedValue questionRemove(const ResolverParams &params);
ResolvedValue motifCreateOrUpdate(const ResolverParams &params);
ResolvedValue motifRemove(const ResolverParams &params);
ResolvedValue motifShortcutKeyCreateOrUpdate(const ResolverParams &params);
ResolvedValue motifShortcutKeyRemove(const ResolverParams &params);
ResolvedValue sourceMetadataKeyCreateOrUpdate(const ResolverParams &params);
ResolvedValue sourceMetadataKeyRemove(const ResolverParams &params);
ResolvedValue sourceMetadataCreateOrUpdate(const ResolverParams &params);
ResolvedValue sourceMetadataRemove(const ResolverParams &params);
ResolvedValue sourceMetadataValueCreateOrUpdate(const ResolverParams &params);
ResolvedValue sourceMetadataValueRemove(const ResolverParams &params);
ResolvedValue sourceCreateOrUpdate(const ResolverParams &params);
ResolvedValue sourceRemove(const ResolverParams &params);
ResolvedValue chatMessageCreateOrUpdate(const ResolverParams &params);
ResolvedValue chatMessageRemove(const ResolverParams &params);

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
