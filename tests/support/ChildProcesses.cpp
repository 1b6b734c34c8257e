/*
 * Starts programs with posix_spawnp and ends them with signals and waitpid. runTestInChild builds
 * on both: it spawns this same executable with a filter for one test, polls until the child ends
 * or the time is up, and leaves a late child to terminateAndReap. Once reaped, a process id may be
 * reused by the system, so it must not be signalled again.
 */
#include "ChildProcesses.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace childprocesses
{
pid_t spawn (std::vector<std::string> arguments, const std::string& outputFile, Output output,
             const std::string& folder, std::vector<std::string>* environment)
{
    if (arguments.empty())
        return -1;

    // The pointers lead into the strings' own buffers, so the vector passed in must stay alive and
    // unchanged until the spawn call has returned.
    const auto pointersTo = [] (std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;

        for (auto& text : texts)
            pointers.push_back (text.data());

        // argv and envp carry no length; the null pointer marks their end.
        pointers.push_back (nullptr);
        return pointers;
    };

    auto argv = pointersTo (arguments);
    auto envp = environment != nullptr ? pointersTo (*environment) : std::vector<char*>();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The child performs these actions in the order they were added. Descriptor 1 must be open
    // before it is copied to 2, and the folder changes last, so a relative outputFile is resolved
    // against the caller's folder.
    posix_spawn_file_actions_addopen (&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    if (output == Output::both)
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    if (! folder.empty())
        posix_spawn_file_actions_addchdir_np (&actions, folder.c_str());

    pid_t child = -1;
    const auto spawned = ::posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(),
                                         environment != nullptr ? envp.data() : environ);
    posix_spawn_file_actions_destroy (&actions);
    return spawned == 0 ? child : -1;
}

void terminateAndReap (pid_t processId, int graceMs)
{
    if (processId <= 0)
        return;

    ::kill (processId, SIGTERM);

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (graceMs);

    // With WNOHANG, 0 means the child is still running. Its id (just reaped) or -1 (no such child)
    // ends the loop.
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

ChildTestResult runTestInChild (const std::string& testName, int timeoutMs)
{
    const auto outputFile = juce::File::createTempFile (".child-test-output");
    const auto output = outputFile.getFullPathName().toStdString();
    std::vector<std::string> arguments { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString(),
                                         "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=" + testName };
    const auto child = spawn (arguments, output, Output::both);

    ChildTestResult result;

    if (child > 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        int status = 0;
        pid_t ended = 0;

        while ((ended = ::waitpid (child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        // An exit with 1 gives 1, an end by SIGKILL gives -9. After a time-out ended is still 0,
        // so status stays empty and the child gets no grace period.
        if (ended == child)
            result.status = WIFSIGNALED (status) ? -WTERMSIG (status) : WEXITSTATUS (status);
        else
            terminateAndReap (child, 0);
    }

    // Read after the wait, so a child that timed out still hands back what it had written by then.
    result.output = outputFile.loadFileAsString().toStdString();
    outputFile.deleteFile();
    return result;
}
} // namespace childprocesses
