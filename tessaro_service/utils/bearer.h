#pragma once

#include <string_view>

namespace tessaro {

// Compares two secrets in a time that depends on the expected one's length only.
bool sameSecret(std::string_view given, std::string_view expected);

// Whether an "Authorization" header value is "Bearer <secret>" (the scheme in any letter case).
// An empty secret matches nothing.
bool carriesBearer(std::string_view authorization, std::string_view secret);

} // namespace tessaro
