#include "diagnostics.h"

#include "console.h"

namespace tessaro::sessions {

void printLine(const std::string &line)
{
    // The service's one writer of standard output, so that lines of different threads never mix.
    console::printLine(line);
}

} // namespace tessaro::sessions
