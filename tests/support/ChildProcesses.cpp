#include "ChildProcesses.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace childprocesses
{
void terminateAndReap (pid_t processId, int graceMs)
{
    if (processId <= 0)
        return;

    ::kill (processId, SIGTERM);

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (graceMs);

    while (::waitpid (processId, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (processId, SIGKILL);
            ::waitpid (processId, &status, 0);
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}
} // namespace childprocesses
