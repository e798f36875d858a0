#pragma once

#include "arguments.h"
#include "resolvedvalue.h"
#include "type.h"
#include "userenv.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::resolvers {

using graphql::ResolvedValue;
using graphql::ResolverParams;

// The environment of the connection whose request is running.
inline UserEnv &env(const ResolverParams &params)
{
    return *params.contextAs<UserEnv>();
}

// One record answered through the field's object type.
template<class R>
ResolvedValue record(R value)
{
    return ResolvedValue::object(std::make_shared<const R>(std::move(value)));
}

// A list of records; the list keeps every element alive while its fields are written.
template<class R>
ResolvedValue records(std::vector<R> values)
{
    auto owner = std::make_shared<const std::vector<R>>(std::move(values));
    std::vector<ResolvedValue> items;
    items.reserve(owner->size());
    for (const R &value : *owner)
        items.push_back(ResolvedValue::object(&value, owner));
    return ResolvedValue::list(std::move(items));
}

inline ResolvedValue notAllowedToChangeError()
{
    return ResolvedValue::error(notAllowedToChange);
}

// The right was granted but the project's database could not be opened.
inline ResolvedValue noDatabaseError()
{
    return ResolvedValue::error("The project database is not open.");
}

// A field whose resolver this version of the service lacks: refused like any other field, then
// an error that says so.
inline ResolvedValue notBuiltQuery(const ResolverParams &params, const char *field)
{
    if (!env(params).user().canQuery())
        return nullptr;
    return ResolvedValue::error(std::string(field)
                                + " is not available in this version of the service.");
}

inline ResolvedValue notBuiltMutation(const ResolverParams &params, const char *field)
{
    if (const auto refusal = env(params).user().canMutate())
        return ResolvedValue::error(*refusal);
    return ResolvedValue::error(std::string(field)
                                + " is not available in this version of the service.");
}

} // namespace tessaro::resolvers
