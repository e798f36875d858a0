#pragma once

#include "httpmessage.h"

#include <string>

namespace tessaro {

class PartyManager;

// POST "/v1/partyhook": the project-manager service changes a party member's right or revokes
// it, for one user or for every member who is not an owner. The caller authenticates with the
// shared secret as "Authorization: Bearer <secret>"; without a configured secret every call is
// refused (401). Answers 200, 400 for a user or project that is not a UUID, or 401; never a body.
void PartyHook(PartyManager &manager, const std::string &secret, const HttpRequest &request,
               HttpResponse &response);

} // namespace tessaro
