#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

/**
    Ending the helper processes tests start (the local service, the JACK
    server). Any thread; one caller per child.
*/
namespace childprocesses
{
/** Asks the child to end (SIGTERM), waits up to graceMs for it, kills it
    (SIGKILL) when it has not ended by then, and reaps it. Nothing for a
    process id of 0 or less. */
void terminateAndReap (pid_t processId, int graceMs = 5000);

/** How a child test ended. */
struct ChildTestResult
{
    /** Its exit status, the negative signal number when a signal ended it,
        or std::nullopt when it could not start or was still running after
        the time-out (it is killed then). */
    std::optional<int> status;

    /** What it wrote to its standard output and error. */
    std::string output;
};

/** Runs one test of this test program (usually a DISABLED_ one that only
    makes sense as part of another) in a child process, which makes a
    sandbox of its own below this test's temporary folder, and waits up to
    timeoutMs for it. */
ChildTestResult runTestInChild (const std::string& testName, int timeoutMs = 60000);
} // namespace childprocesses
