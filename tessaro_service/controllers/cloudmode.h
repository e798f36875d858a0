#pragma once

#include "serviceconfig.h"

namespace tessaro {

// Serves many signed-in users over HTTPS on PORT: tickets, the WebSocket route and the party
// hook. Returns the exit code.
int runCloudMode(const ServiceConfig &config);

} // namespace tessaro
