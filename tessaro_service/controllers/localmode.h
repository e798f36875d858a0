#pragma once

#include "serviceconfig.h"

namespace tessaro {

// Serves one user on the loopback interface: announces the port on standard output, accepts the
// application's WebSocket connections at "/" and the whole-project routes. Returns the exit code.
int runLocalMode(const ServiceConfig &config);

} // namespace tessaro
