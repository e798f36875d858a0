#include "mutationresolvers.h"

#include "resultrecords.h"
#include "uuidtext.h"

namespace tessaro::resolvers::mutation {

namespace {

ResolvedValue handleState(UserEnv &userEnv)
{
    models::DBWrapper &dbw = userEnv.dbw();
    return record(DBWrapperState{dbw.Name(), uuidText(dbw.UUID()), dbw.Status(), dbw.Access()});
}

} // namespace

ResolvedValue dbOpen(const ResolverParams &params)
{
    const auto name = params.arguments.string("name");
    const auto uuid = params.arguments.string("uuid");
    if (!name || !uuid)
        return nullptr;
    UserEnv &userEnv = env(params);
    if (auto error = userEnv.connect(std::string(*name), std::string(*uuid)))
        return ResolvedValue::error(*error);
    return handleState(userEnv);
}

ResolvedValue dbClose(const ResolverParams &params)
{
    UserEnv &userEnv = env(params);
    if (auto error = userEnv.disconnect())
        return ResolvedValue::error(*error);
    return handleState(userEnv);
}

} // namespace tessaro::resolvers::mutation
