#include "queryresolvers.h"

namespace tessaro::resolvers::query {

ResolvedValue questionAnswerWithQuestionQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "questionAnswerWithQuestionQueryList");
}

ResolvedValue sourceMetadataListForReport(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataListForReport");
}

ResolvedValue sourceMetadataOverviewForKeyId(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataOverviewForKeyId");
}

ResolvedValue sourceMetadataOverviewForKeyAndMotifsId(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataOverviewForKeyAndMotifsId");
}

ResolvedValue sourceCodedLengthById(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceCodedLengthById");
}

} // namespace tessaro::resolvers::query
