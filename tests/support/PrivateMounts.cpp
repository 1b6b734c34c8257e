/*
 * Runs a test case again in a child process with its own mount namespace, and gives that child the
 * means to make a folder read-only or full. The parent first probes whether such a namespace can
 * be made, then starts its own executable under unshare, with a filter for the one test and an
 * environment variable that marks the child. The outcome comes from the exit code together with
 * gtest's summary lines.
 */
#include "PrivateMounts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace privateMounts
{
namespace
{
const char* const childVariable = "VELMORA_PRIVATE_MOUNTS_CHILD";

juce::StringArray unshareCommand()
{
    // -r maps the user to root inside a new user namespace as well, so that
    // someone who is not root may mount there.
    if (::geteuid() == 0)
        return { "unshare", "-m", "--propagation", "private" };

    return { "unshare", "-r", "-m", "--propagation", "private" };
}

bool containsLine (const std::string& output, const char* start)
{
    return output.find (start) != std::string::npos;
}
} // namespace

bool isChild()
{
    return std::getenv (childVariable) != nullptr;
}

ChildRun runCurrentTestInChild()
{
    ChildRun run;

    {
        juce::ChildProcess probe;
        auto command = unshareCommand();
        command.add ("true");

        // The probe runs plain "true" under unshare. Where that fails, started stays false, which
        // the macro turns into a skip instead of a failure.
        if (! probe.start (command) || ! probe.waitForProcessToFinish (10000) || probe.getExitCode() != 0)
        {
            run.output = probe.readAllProcessOutput().toStdString();
            return run;
        }
    }

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto testName = std::string (info->test_suite_name()) + "." + info->name();
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    // The variable is set through env, so it reaches the child without changing the parent's
    // environment. For Suite.Case and a user who is not root the command reads: env, the variable
    // set to 1, unshare -r -m --propagation private, the executable, then
    // --gtest_filter=Suite.Case.
    juce::StringArray command{ "env", juce::String (childVariable) + "=1" };
    command.addArray (unshareCommand());
    command.add (executable.getFullPathName());
    command.add ("--gtest_filter=" + juce::String (testName));
    // Colour codes would split the summary lines that are searched for below.
    command.add ("--gtest_color=no");

    juce::ChildProcess child;
    run.started = child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    if (! run.started)
    {
        run.output = "could not start " + command.joinIntoString (" ").toStdString();
        return run;
    }

    // Read before waiting: this drains the pipe until the child closes it, whereas a child with
    // much output could block on a full pipe if nobody read.
    run.output = child.readAllProcessOutput().toStdString();
    child.waitForProcessToFinish (60000);
    const auto exitCode = child.getExitCode();

    // The exit code alone is not enough, since gtest also returns 0 for a skipped test and
    // normally for a filter that matches nothing.
    run.skipped = exitCode == 0 && containsLine (run.output, "[  SKIPPED ] 1 test");
    run.passed = exitCode == 0 && containsLine (run.output, "[  PASSED  ] 1 test");
    return run;
}

bool mountTmpfs (const juce::File& folder, size_t bytes)
{
    if (! folder.createDirectory())
        return false;

    const auto options = "size=" + std::to_string (bytes);

    if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    {
        ADD_FAILURE() << "mount tmpfs on " << folder.getFullPathName() << ": " << std::strerror (errno);
        return false;
    }

    return true;
}

bool remountReadOnly (const juce::File& folder)
{
    // A remount sets the mount flags anew, so nosuid and nodev are repeated to keep them.
    if (::mount (nullptr, folder.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
    {
        ADD_FAILURE() << "remount read-only " << folder.getFullPathName() << ": " << std::strerror (errno);
        return false;
    }

    return true;
}

bool fillUp (const juce::File& folder)
{
    const auto path = folder.getChildFile ("filler").getFullPathName();
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    // Whole blocks first, then single bytes for what is left of the last page.
    const std::vector<char> block (65536, 'x');

    // The size halves from 65536 down to 1, moving on whenever a write fails or comes up short.
    for (size_t size = block.size(); size > 0; size /= 2)
        while (::write (fd, block.data(), size) == static_cast<ssize_t> (size))
        {
        }

    // Left by the one-byte write that failed last, and saved because close() may overwrite it. Any
    // error other than ENOSPC means the disk is not known to be full.
    const auto error = errno;
    ::close (fd);
    return error == ENOSPC;
}
} // namespace privateMounts
