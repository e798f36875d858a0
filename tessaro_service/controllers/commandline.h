#pragma once

#include <optional>
#include <string>

namespace tessaro {

struct CommandLine
{
    bool local = false;
};

// Parses the flags. Returns the exit code to end with when the command line is wrong or help was
// asked for (the error and the usage text are then in errorOutput); nothing when the service goes on.
std::optional<int> parseCommandLine(int argc, const char *const argv[], CommandLine &commandLine,
                                    std::string &errorOutput);

} // namespace tessaro
