#include "JackDummyServer.h"

#include "ChildProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Runs a program to its end with its output thrown away; its exit code, or
    -1 when it could not run. */
int runQuietly (std::vector<std::string> arguments)
{
    juce::ChildProcess child;
    juce::StringArray words;

    for (auto& argument : arguments)
        words.add (juce::String (argument));

    if (! child.start (words, 0))
        return -1;

    child.waitForProcessToFinish (20000);
    return static_cast<int> (child.getExitCode());
}

/** Waits for and takes the machine's lock on JACK's client names; -1 when
    it cannot be opened. */
int lockClientNames()
{
    const auto path = "/tmp/velmora-jack-clients-" + std::to_string (::getuid()) + ".lock";
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (fd < 0)
        return -1;

    while (::flock (fd, LOCK_EX) != 0)
        if (errno != EINTR)
            break;

    return fd;
}

bool programExists (const char* program)
{
    return runQuietly ({ "sh", "-c", std::string ("command -v ") + program + " >/dev/null" }) == 0;
}
} // namespace

JackDummyServer::JackDummyServer()
{
    static std::atomic<int> serial{ 0 };
    clientNamesLock = lockClientNames();
    name = "velmora-" + juce::String (::getpid()) + "-" + juce::String (++serial);

    if (! programExists ("jackd") || ! programExists ("jack_wait"))
        return;

    outputFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("jackd", ".log", false);

    const auto output = outputFile.getFullPathName().toStdString();
    const auto serverName = name.toStdString();
    // A client is allowed ten seconds, not half of one, to answer: a
    // sanitized test on a loaded machine may take that long to open its
    // client or to run one cycle, and a late one is thrown out.
    const char* const argv[] = { "jackd", "--no-realtime", "-t", "10000", "-n", serverName.c_str(), "-d", "dummy",
                                 "-r", "44100", "-p", "512", "-C", "0", "-P", "2", nullptr };

    const auto parent = ::getpid();
    const auto child = ::fork();

    if (child == 0)
    {
        // The server goes with the test process, also when that one crashes.
        ::prctl (PR_SET_PDEATHSIG, SIGTERM);

        if (::getppid() != parent)
            ::_exit (1);

        const int out = ::open (output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int devNull = ::open ("/dev/null", O_RDONLY);
        ::dup2 (devNull, 0);
        ::dup2 (out, 1);
        ::dup2 (out, 2);
        ::execvp ("jackd", const_cast<char* const*> (argv));
        ::_exit (127);
    }

    if (child < 0)
        return;

    processId = child;

    if (runQuietly ({ "jack_wait", "-s", serverName, "-w", "-t", "10" }) != 0)
    {
        stop();
        return;
    }

    if (const char* previous = std::getenv ("JACK_DEFAULT_SERVER"))
    {
        hadPreviousServer = true;
        previousServer = previous;
    }

    ::setenv ("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
}

JackDummyServer::~JackDummyServer()
{
    if (processId > 0)
    {
        if (hadPreviousServer)
            ::setenv ("JACK_DEFAULT_SERVER", previousServer.toRawUTF8(), 1);
        else
            ::unsetenv ("JACK_DEFAULT_SERVER");
    }

    stop();

    if (outputFile != juce::File() && std::getenv ("VELMORA_KEEP_TEST_FILES") == nullptr)
        outputFile.deleteFile();

    if (clientNamesLock >= 0)
        ::close (clientNamesLock);
}

juce::String JackDummyServer::getOutput() const
{
    return outputFile.loadFileAsString();
}

void JackDummyServer::stop()
{
    childprocesses::terminateAndReap (processId);
    processId = -1;
}
