#include "queryresolvers.h"

namespace tessaro::resolvers::query {

ResolvedValue maxHighlightsCount(const ResolverParams &params)
{
    return notBuiltQuery(params, "maxHighlightsCount");
}

ResolvedValue highlightsOverviewPerSourceForMotif(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightsOverviewPerSourceForMotif");
}

ResolvedValue highlightsCoverageByAuthor(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightsCoverageByAuthor");
}

ResolvedValue highlightsCoverageByMotif(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightsCoverageByMotif");
}

ResolvedValue highlightsCoverageByMotifAndAuthor(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightsCoverageByMotifAndAuthor");
}

ResolvedValue quoteCountsInMotifsQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "quoteCountsInMotifsQueryList");
}

} // namespace tessaro::resolvers::query
