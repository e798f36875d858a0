#include "counterfield.h"
#include "queryresolvers.h"

namespace tessaro::resolvers::query {

ResolvedValue groupMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::GroupID);
}

ResolvedValue groupQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "groupQueryById");
}

ResolvedValue groupQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "groupQueryList");
}

ResolvedValue groupMotifMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::GroupMotifID);
}

ResolvedValue groupMotifQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "groupMotifQueryById");
}

ResolvedValue groupMotifQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "groupMotifQueryList");
}

ResolvedValue preferenceQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "preferenceQueryById");
}

ResolvedValue preferenceQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "preferenceQueryList");
}

ResolvedValue questionAnswerMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::QuestionAnswerID);
}

ResolvedValue questionAnswerQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "questionAnswerQueryById");
}

ResolvedValue questionAnswerQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "questionAnswerQueryList");
}

ResolvedValue questionMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::QuestionID);
}

ResolvedValue questionQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "questionQueryById");
}

ResolvedValue questionQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "questionQueryList");
}

ResolvedValue motifMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::MotifID);
}

ResolvedValue motifQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifQueryById");
}

ResolvedValue motifQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifQueryList");
}

ResolvedValue motifShortcutKeyQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifShortcutKeyQueryById");
}

ResolvedValue motifShortcutKeyQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "motifShortcutKeyQueryList");
}

ResolvedValue sourceMetadataKeyMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceMetadataKeyID);
}

ResolvedValue sourceMetadataKeyQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataKeyQueryById");
}

ResolvedValue sourceMetadataKeyQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataKeyQueryList");
}

ResolvedValue sourceMetadataMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceMetadataID);
}

ResolvedValue sourceMetadataQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataQueryById");
}

ResolvedValue sourceMetadataQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataQueryList");
}

ResolvedValue sourceMetadataValueMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceMetadataValueID);
}

ResolvedValue sourceMetadataValueQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataValueQueryById");
}

ResolvedValue sourceMetadataValueQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceMetadataValueQueryList");
}

ResolvedValue sourceMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::SourceID);
}

ResolvedValue sourceQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceQueryById");
}

ResolvedValue sourceQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "sourceQueryList");
}

ResolvedValue chatMessageMaxId(const ResolverParams &params)
{
    return maxId(params, IDCounter::ChatMessageID);
}

ResolvedValue chatMessageQueryById(const ResolverParams &params)
{
    return notBuiltQuery(params, "chatMessageQueryById");
}

ResolvedValue chatMessageQueryList(const ResolverParams &params)
{
    return notBuiltQuery(params, "chatMessageQueryList");
}

} // namespace tessaro::resolvers::query
