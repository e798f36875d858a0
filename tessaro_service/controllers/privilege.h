#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// A user's right on a project: what the party hook receives, and what the privilege endpoint
// answers inside its reply.
struct Privilege
{
    std::string user;
    std::string project;
    std::string privilege;
    bool revoke = false;
    bool all = false;

    // Reads a JSON object with the keys "user", "project", "privilege", "revoke" and "all". A
    // key that is missing or holds another type leaves its field empty or false, and so does a
    // text that is no JSON object at all.
    static Privilege fromJson(std::string_view text);
    // Reads the "privilege" object of the privilege endpoint's reply in the same way.
    static Privilege fromEndpointReply(std::string_view text);
    // The record as one line of JSON, for the diagnostics.
    std::string toJson() const;
};

} // namespace tessaro
