#pragma once

#include <cstdio>

namespace tessaro::bench {

// Writes the message and a line break on standard error; 1, the exit status of a failed run.
inline int fail(const char *message)
{
    std::fprintf(stderr, "%s\n", message);
    return 1;
}

} // namespace tessaro::bench
