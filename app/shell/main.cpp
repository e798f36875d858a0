#include "startup.h"

int main(int argc, char *argv[])
{
    const int exitCode = Startup(argc, argv).run();
    // Values destroyed after main returns (the models' static invalid entities) still log: that
    // output is dropped too.
    qInstallMessageHandler(dev0MessageHandler);
    return exitCode;
}
