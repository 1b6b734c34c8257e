#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

/**
    Ending the helper processes tests start (the local service, the JACK
    server). Any thread; one caller per child.
*/
namespace childprocesses
{
/** Where a spawned child's output goes. */
enum class Output
{
    standardOutputOnly, // its standard error stays the caller's
    both                // standard error joins standard output
};

/** Starts arguments[0] (looked up in PATH when it holds no slash) with the
    arguments, its standard output written to outputFile (made 0600, or
    emptied), in `folder` when one is given, with the given environment
    ("NAME=value" texts; this process's when null). The child's id, or -1
    when it could not be started. */
pid_t spawn (std::vector<std::string> arguments, const std::string& outputFile, Output output,
             const std::string& folder = {}, std::vector<std::string>* environment = nullptr);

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
