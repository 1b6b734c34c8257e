/*
 * Starts a program as a child process with its output sent to a temporary file, and lets a test
 * wait for its exit, read what it wrote and stop it. Polling and killing both pass the wait status
 * to reap(), which clears processId so that later calls neither wait for nor signal an id the
 * system may have given to another process. The destructor ends the child before it deletes the
 * output file.
 */
#include "ProgramProcess.h"

#include "ChildProcesses.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace
{
std::vector<std::string> environmentWith (const ProgramProcess::Environment& changes)
{
    std::vector<std::string> result;

    for (auto** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string variable (*entry);
        const auto name = variable.substr (0, variable.find ('='));

        // A variable named in changes is dropped here even when it gets a new value, which avoids
        // two entries of one name. With LANG set to "C" and HOME set to nullopt, the child gets
        // LANG=C and no HOME.
        if (changes.count (name) == 0)
            result.push_back (variable);
    }

    for (const auto& [name, value] : changes)
        if (value.has_value())
            result.push_back (name + "=" + *value);

    return result;
}
} // namespace

ProgramProcess::ProgramProcess (const std::vector<std::string>& arguments,
                                const juce::File& workingDirectory,
                                const Environment& changes)
    : ProgramProcess (programFile(), arguments, workingDirectory, changes)
{
}

ProgramProcess::ProgramProcess (const juce::File& executable,
                                const std::vector<std::string>& arguments,
                                const juce::File& workingDirectory,
                                const Environment& changes)
    : outputFile (juce::File::createTempFile (".program-output"))
{
    auto argumentTexts = arguments;
    // By convention the first argument is the program's own path, so callers pass only what
    // follows it.
    argumentTexts.insert (argumentTexts.begin(), executable.getFullPathName().toStdString());
    auto environmentTexts = environmentWith (changes);
    const auto child = childprocesses::spawn (argumentTexts, outputFile.getFullPathName().toStdString(),
                                              childprocesses::Output::both,
                                              workingDirectory.getFullPathName().toStdString(), &environmentTexts);

    if (child > 0)
        processId = startedId = child;
}

ProgramProcess::~ProgramProcess()
{
    end();
    outputFile.deleteFile();
}

void ProgramProcess::reap (int status)
{
    processId = -1;
    // An exit with code 3 is stored as 3 and an end by SIGKILL as -9, so a negative value names
    // the signal.
    exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
}

bool ProgramProcess::isRunning()
{
    int status = 0;

    // With WNOHANG, waitpid() returns 0 while the child still runs; only its own id means that it
    // has ended and status is filled in.
    if (processId > 0 && ::waitpid (processId, &status, WNOHANG) == processId)
        reap (status);

    return processId > 0;
}

std::optional<int> ProgramProcess::waitForExit (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    // Asks once more, because the child may have ended during the last sleep before the deadline.
    return isRunning() ? std::nullopt : exitStatus;
}

void ProgramProcess::kill()
{
    if (processId <= 0)
        return;

    ::kill (processId, SIGKILL);
    int status = 0;

    // Blocks until the child is gone, which SIGKILL brings about as it cannot be caught, and
    // collects it so that no zombie stays behind.
    if (::waitpid (processId, &status, 0) == processId)
        reap (status);
}

void ProgramProcess::end (int graceMs)
{
    if (! isRunning())
        return;

    ::kill (processId, SIGTERM);

    // A child that ignores SIGTERM for graceMs is killed.
    if (! waitForExit (graceMs).has_value())
        kill();
}

juce::String ProgramProcess::getOutput() const
{
    return outputFile.loadFileAsString();
}

bool ProgramProcess::waitForOutput (const juce::String& text, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // The whole file is read afresh each round, so text written before the call counts too. A
    // child that has exited does not cut the wait short.
    while (! getOutput().contains (text))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return true;
}

juce::File ProgramProcess::programFile()
{
    // The build's path, in UTF-8: a plain char pointer would be read as ASCII.
    return juce::File (juce::String::fromUTF8 (VELMORA_PROGRAM_FILE));
}
