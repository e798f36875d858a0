#include "counterfield.h"
#include "queryresolvers.h"

namespace tessaro::resolvers::query {

ResolvedValue highlightMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::HighlightID);
}

ResolvedValue highlightQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightQueryById");
}

ResolvedValue highlightQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightQueryList");
}

ResolvedValue highlightQueryListWithOffset(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightQueryListWithOffset");
}

ResolvedValue highlightQueryListBySourceQuestionAndMotifs(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightQueryListBySourceQuestionAndMotifs");
}

ResolvedValue highlightQueryListWithCriteria(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightQueryListWithCriteria");
}

ResolvedValue highlightOverlapCount(const ResolverParams &params)
{
    return notBuiltQuery(params, "highlightOverlapCount");
}

ResolvedValue memoMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::MemoID);
}

ResolvedValue memoQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "memoQueryById");
}

ResolvedValue memoQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "memoQueryList");
}

ResolvedValue memoQueryListWithOffset(const ResolverParams &params)
{
    return notBuiltQuery(params, "memoQueryListWithOffset");
}

} // namespace tessaro::resolvers::query
