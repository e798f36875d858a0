#pragma once

#include <functional>
#include <string>

namespace tessaro::sessions {

// Where the cloud server's diagnostic lines go; one call per line, without the line end.
using Diagnostics = std::function<void(const std::string &line)>;

// Writes the line and a line end to standard output in one piece.
void printLine(const std::string &line);

} // namespace tessaro::sessions
