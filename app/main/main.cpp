#include "app/ProcessExit.h"
#include "app/shell/Startup.h"

int main(int argc, char* argv[])
{
    {
        Startup startup(argc, argv);
        const int exitCode = startup.run();
        if (!startup.hasRun())
            return exitCode;
    }
    // Everything the start built is destroyed. The exit task, counting down since the event loop
    // ended, would end the process just the same.
    ProcessExit::terminateProcess();
}
