#pragma once

#include "idmanager.h"

#include <boost/uuid/uuid.hpp>

#include <map>
#include <memory>

namespace tessaro {

class UserEnv;

// The connections of this process that have one cloud project open, keyed by user, and the id
// counters they share. Touched only under the party manager's lock.
struct PartyProject
{
    boost::uuids::uuid projectID{};
    // Made from the first member's database; null until then.
    std::shared_ptr<IDManager> idmanager;
    // A member's environment stays registered here only while it is alive: an environment leaves
    // its party before it goes away.
    std::map<boost::uuids::uuid, UserEnv *> userConns;
};

} // namespace tessaro
