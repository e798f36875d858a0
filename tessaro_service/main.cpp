#include "cloudmode.h"
#include "commandline.h"
#include "localmode.h"
#include "requestlimits.h"
#include "serviceconfig.h"
#include "serviceschema.h"

#include <malloc.h>

#include <csignal>
#include <cstdio>

using namespace tessaro;

int main(int argc, char *argv[])
{
    // A reader that went away must not kill the service through its standard output.
    std::signal(SIGPIPE, SIG_IGN);
    // Large buffers (a big frame, a big reply) are mapped on their own and given back to the
    // system when freed; left to itself the allocator raises this bound after the first big
    // one and keeps such memory in its heaps.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);

    const ServiceConfig config = loadServiceConfig();
    setRequestLimits(config.requestTimeout, config.replyLimit);
    serviceSchema();

    CommandLine commandLine;
    std::string errorOutput;
    if (const auto exitCode = parseCommandLine(argc, argv, commandLine, errorOutput)) {
        std::fputs(errorOutput.c_str(), stderr);
        return *exitCode;
    }
    return commandLine.local ? runLocalMode(config) : runCloudMode(config);
}
