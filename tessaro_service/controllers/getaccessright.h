#pragma once

#include <boost/uuid/uuid.hpp>

#include <chrono>
#include <string>

namespace tessaro {

// The privilege endpoint's URL for a user and a project: every "${project_uuid}" of the template
// replaced by the project's UUID, then every "${user_uuid}" by the user's (lower-case canonical).
std::string privilegeUrl(const std::string &urlTemplate, const boost::uuids::uuid &user,
                         const boost::uuids::uuid &project);

// Asks the privilege endpoint for the user's right on the project. The answer counts only when
// it names the same user and project as the question; otherwise, and when the endpoint cannot be
// reached or does not answer within the timeout, the right is empty.
std::string GetAccessRight(const std::string &urlTemplate, const boost::uuids::uuid &user,
                           const boost::uuids::uuid &project,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace tessaro
