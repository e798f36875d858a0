#pragma once

#include <optional>
#include <string>

namespace tessaro {

// Loads NAME=value lines of a ".env" file into the process environment. Variables that the
// environment already holds keep their value. Returns the error text when the file cannot be read.
std::optional<std::string> loadDotEnv(const std::string &path = ".env");

// The value of an environment variable, empty when it is not set.
std::string environmentValue(const char *name);

} // namespace tessaro
