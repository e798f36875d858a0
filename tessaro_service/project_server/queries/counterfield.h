#pragma once

#include "idmanager.h"
#include "resolverkit.h"

namespace tessaro::resolvers {

// The "...MaxId" fields: the last id of the counter, or with "next" the next id, reserved.
inline ResolvedValue maxId(const ResolverParams &params, IDCounter counter)
{
    UserEnv &userEnv = env(params);
    if (!userEnv.user().canQuery())
        return nullptr;
    const auto next = params.arguments.boolean("next");
    if (!next)
        return ResolvedValue::error("next is a required parameter");
    const auto counters = userEnv.idManager();
    if (!counters)
        return noDatabaseError();
    return counters->get(counter, *next);
}

} // namespace tessaro::resolvers
