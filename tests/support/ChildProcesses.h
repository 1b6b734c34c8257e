#pragma once

#include <sys/types.h>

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
} // namespace childprocesses
