#pragma once

#include <cstddef>
#include <string>

namespace tessaro::sessions {

// A text of n characters drawn uniformly from the 62 letters and digits
// "a-z", "A-Z", "0-9" with the system's cryptographically secure random source.
// Throws std::runtime_error when that source fails; it never falls back to a weaker one.
std::string RandStringBytesRmndr(std::size_t n);

} // namespace tessaro::sessions
