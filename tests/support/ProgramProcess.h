#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

/**
    The built program (the Velmora executable, or another one) started as a
    child process of the test, with its own arguments, working folder and environment
    (the test's environment with some variables changed), its standard output
    and error collected in a file. The destructor ends it (end) when it still runs.
    The test's thread only.
*/
class ProgramProcess final
{
public:
    /** Variables to set (a value) or remove (std::nullopt) for the child. */
    using Environment = std::map<std::string, std::optional<std::string>>;

    ProgramProcess (const std::vector<std::string>& arguments,
                    const juce::File& workingDirectory,
                    const Environment& changes = {});

    /** Another executable started the same way (for a program to compare
        with, such as xmessage). */
    ProgramProcess (const juce::File& executable,
                    const std::vector<std::string>& arguments,
                    const juce::File& workingDirectory,
                    const Environment& changes = {});

    ~ProgramProcess();

    /** False when the program could not be started at all. */
    bool wasStarted() const noexcept  { return processId > 0 || exitStatus.has_value(); }

    /** The process's id, also after it has ended. */
    pid_t getProcessId() const noexcept  { return startedId; }

    /** True until the process has ended (and has been reaped). */
    bool isRunning();

    /** Waits until the process ends or timeoutMs pass. Its exit code, a
        negative signal number when a signal ended it, or std::nullopt when
        it still runs. */
    std::optional<int> waitForExit (int timeoutMs);

    /** Ends the process at once with SIGKILL, as a crash would, and reaps it. */
    void kill();

    /** Asks the process to end (SIGTERM), as a session's end would, waits up
        to graceMs for it, then kills it (kill) if it still runs. How a test
        is done with the program: a process killed in the middle of opening
        the audio devices can leave the sound server's shared database locked
        for every later program on the machine. */
    void end (int graceMs = 10000);

    /** What the process wrote to its standard output and error so far. */
    juce::String getOutput() const;

    /** Waits until the output holds text; false after timeoutMs. */
    bool waitForOutput (const juce::String& text, int timeoutMs);

    /** The built program's executable. */
    static juce::File programFile();

private:
    //==============================================================================
    void reap (int status);

    pid_t processId = -1, startedId = -1;
    std::optional<int> exitStatus;
    juce::File outputFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramProcess)
};
