#include "mutationresolvers.h"

namespace tessaro::resolvers::mutation {

ResolvedValue groupCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "groupCreateOrUpdate");
}

ResolvedValue groupRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "groupRemove");
}

ResolvedValue groupMotifCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "groupMotifCreateOrUpdate");
}

ResolvedValue groupMotifRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "groupMotifRemove");
}

ResolvedValue preferenceCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "preferenceCreateOrUpdate");
}

ResolvedValue preferenceRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "preferenceRemove");
}

ResolvedValue questionAnswerCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "questionAnswerCreateOrUpdate");
}

ResolvedValue questionAnswerRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "questionAnswerRemove");
}

ResolvedValue questionCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "questionCreateOrUpdate");
}

ResolvedValue questionRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "questionRemove");
}

ResolvedValue motifCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "motifCreateOrUpdate");
}

ResolvedValue motifRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "motifRemove");
}

ResolvedValue motifShortcutKeyCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "motifShortcutKeyCreateOrUpdate");
}

ResolvedValue motifShortcutKeyRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "motifShortcutKeyRemove");
}

ResolvedValue sourceMetadataKeyCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceMetadataKeyCreateOrUpdate");
}

ResolvedValue sourceMetadataKeyRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceMetadataKeyRemove");
}

ResolvedValue sourceMetadataCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceMetadataCreateOrUpdate");
}

ResolvedValue sourceMetadataRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceMetadataRemove");
}

ResolvedValue sourceMetadataValueCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceMetadataValueCreateOrUpdate");
}

ResolvedValue sourceMetadataValueRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceMetadataValueRemove");
}

ResolvedValue sourceCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceCreateOrUpdate");
}

ResolvedValue sourceRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "sourceRemove");
}

ResolvedValue chatMessageCreateOrUpdate(const ResolverParams &params)
{
    return notBuiltMutation(params, "chatMessageCreateOrUpdate");
}

ResolvedValue chatMessageRemove(const ResolverParams &params)
{
    return notBuiltMutation(params, "chatMessageRemove");
}

} // namespace tessaro::resolvers::mutation
