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

ChildTestResult runTestInChild (const std::string& testName, int timeoutMs)
{
    const auto outputFile = juce::File::createTempFile (".child-test-output");
    const auto output = outputFile.getFullPathName().toStdString();
    std::vector<std::string> arguments { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString(),
                                         "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=" + testName };
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);

    pid_t child = -1;
    const auto spawned = ::posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    ChildTestResult result;

    if (spawned == 0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        int status = 0;
        pid_t ended = 0;

        while ((ended = ::waitpid (child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        if (ended == child)
            result.status = WIFSIGNALED (status) ? -WTERMSIG (status) : WEXITSTATUS (status);
        else
            terminateAndReap (child, 0);
    }

    result.output = outputFile.loadFileAsString().toStdString();
    outputFile.deleteFile();
    return result;
}
} // namespace childprocesses
