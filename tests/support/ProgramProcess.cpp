#include "ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

        if (changes.count (name) == 0)
            result.push_back (variable);
    }

    for (const auto& [name, value] : changes)
        if (value.has_value())
            result.push_back (name + "=" + *value);

    return result;
}

std::vector<char*> pointersTo (std::vector<std::string>& texts)
{
    std::vector<char*> pointers;

    for (auto& text : texts)
        pointers.push_back (text.data());

    pointers.push_back (nullptr);
    return pointers;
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
    argumentTexts.insert (argumentTexts.begin(), executable.getFullPathName().toStdString());
    auto environmentTexts = environmentWith (changes);
    auto argv = pointersTo (argumentTexts);
    auto envp = pointersTo (environmentTexts);

    const auto output = outputFile.getFullPathName().toStdString();
    const auto folder = workingDirectory.getFullPathName().toStdString();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np (&actions, folder.c_str());

    pid_t child = -1;

    if (::posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        processId = startedId = child;

    posix_spawn_file_actions_destroy (&actions);
}

ProgramProcess::~ProgramProcess()
{
    end();
    outputFile.deleteFile();
}

void ProgramProcess::reap (int status)
{
    processId = -1;
    exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
}

bool ProgramProcess::isRunning()
{
    int status = 0;

    if (processId > 0 && ::waitpid (processId, &status, WNOHANG) == processId)
        reap (status);

    return processId > 0;
}

std::optional<int> ProgramProcess::waitForExit (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    return isRunning() ? std::nullopt : exitStatus;
}

void ProgramProcess::kill()
{
    if (processId <= 0)
        return;

    ::kill (processId, SIGKILL);
    int status = 0;

    if (::waitpid (processId, &status, 0) == processId)
        reap (status);
}

void ProgramProcess::end (int graceMs)
{
    if (! isRunning())
        return;

    ::kill (processId, SIGTERM);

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
