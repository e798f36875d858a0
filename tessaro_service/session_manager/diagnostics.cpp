#include "diagnostics.h"

#include <iostream>

namespace tessaro::sessions {

void printLine(const std::string &line)
{
    std::cout << (line + "\n") << std::flush;
}

} // namespace tessaro::sessions
