#include "queryresolvers.h"

namespace tessaro::resolvers::query {

ResolvedValue motifHasChildren(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifHasChildren");
}

ResolvedValue motifOverlapCount(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifOverlapCount");
}

ResolvedValue motifIdsForMotifsWithOverlap(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifIdsForMotifsWithOverlap");
}

ResolvedValue motifQueryListWithHighlightsAndCriteria(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifQueryListWithHighlightsAndCriteria");
}

} // namespace tessaro::resolvers::query
