#include "mutationresolvers.h"

namespace tessaro::resolvers::mutation {

ResolvedValue highlightCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "highlightCreateOrUpdate");
}

ResolvedValue highlightRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "highlightRemove");
}

ResolvedValue highlightBatchCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "highlightBatchCreateOrUpdate");
}

ResolvedValue highlightBatchRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "highlightBatchRemove");
}

ResolvedValue memoCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "memoCreateOrUpdate");
}

ResolvedValue memoRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "memoRemove");
}

ResolvedValue memoBatchCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "memoBatchCreateOrUpdate");
}

ResolvedValue memoBatchRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "memoBatchRemove");
}

} // namespace tessaro::resolvers::mutation
