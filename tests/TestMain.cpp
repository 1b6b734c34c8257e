// The one entry point of the unit tests. CTest starts one process per suite
// (or per part of a long suite: cmake/TestSuites.cmake), and every test in it
// runs with HOME, XDG_* and TMPDIR pointing into a fresh folder of its own, so
// no test reads or writes the user's real files or what an earlier test left.
// A process that runs a "Display" suite gets a virtual X server of its own, so
// display suites can run in parallel without sharing keyboard focus or
// windows; the suite's name may ask for a window manager and a compositor on
// it (support/TestDesktop.h).

#include "services/files/AppFolders.h"
#include "support/TestDesktop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace
{
juce::File makeSandbox (const juce::File& parent, const char* pattern = "velmora-test-XXXXXX")
{
    // Test processes run in parallel: mkdtemp gives each test a folder of its
    // own (a "first free name" search would let two of them pick the same one).
    auto path = parent.getChildFile (pattern).getFullPathName().toStdString();

    if (::mkdtemp (path.data()) == nullptr)
    {
        std::perror ("velmora_tests: cannot make a sandbox folder");
        std::exit (1);
    }

    const juce::File root (juce::String::fromUTF8 (path.c_str()));

    for (const char* sub : { "home", "home/Desktop", "config", "data", "tmp", "runtime" })
        root.getChildFile (sub).createDirectory();

    // The per-user runtime folder holds the single-instance socket: one per
    // test keeps parallel tests (and the user's own session) apart.
    ::chmod (root.getChildFile ("runtime").getFullPathName().toRawUTF8(), 0700);

    const auto set = [&root] (const char* name, const char* sub)
    {
        ::setenv (name, root.getChildFile (sub).getFullPathName().toRawUTF8(), 1);
    };

    set ("HOME", "home");
    set ("XDG_CONFIG_HOME", "config");
    set ("XDG_DATA_HOME", "data");
    set ("TMPDIR", "tmp");
    set ("XDG_RUNTIME_DIR", "runtime");
    return root;
}

bool keepsTestFiles()
{
    return std::getenv ("VELMORA_KEEP_TEST_FILES") != nullptr;
}

/** Gives each test a fresh sandbox as it starts and removes it as it ends, so
    that the tests sharing a process see no settings, catalogue or files of
    the ones before them. */
class SandboxPerTest final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override
    {
        sandbox = makeSandbox (parent);
        AppFolders::getInstance().forgetPaths();

        // JUCE never runs a message loop again once it was told to stop.
        if (auto* messages = juce::MessageManager::getInstanceWithoutCreating(); messages != nullptr && messages->hasStopMessageBeenSent())
            ADD_FAILURE() << "an earlier test in this process ended the message loop: a test that does so must "
                             "run alone (cmake/TestSuites.cmake runs those whose name holds \"EndsTheApplication\" alone)";
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        if (! keepsTestFiles())
            sandbox.deleteRecursively();

        sandbox = juce::File();
    }

private:
    // Where the sandboxes go: the temporary folder the process was given.
    const juce::File parent = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::File sandbox;
};
/** A private Xvfb (24 bits, 1280 x 1024 as xvfb-run gives unless the
    desktop asks for another size) for this process; DISPLAY points at it
    while the object lives. A desktop's server also offers 32-bit windows,
    as a desktop's X server does: with them a window can be see-through
    under a compositor, and shows black where it is left unpainted without
    one. Does nothing when Xvfb cannot be started: the
    display tests then skip through prepareBareXServer(). */
class PrivateXServer
{
public:
    explicit PrivateXServer (const DesktopKind& desktop)
    {
        int fds[2];

        if (::pipe (fds) != 0)
            return;

        const auto parent = ::getpid();
        pid = ::fork();

        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);

            if (::getppid() != parent)
                ::_exit (1);

            ::close (fds[0]);
            const int devNull = ::open ("/dev/null", O_RDWR);
            ::dup2 (devNull, 0);
            ::dup2 (devNull, 1);
            ::dup2 (devNull, 2);
            const auto fdText = std::to_string (fds[1]);
            const auto screen = std::to_string (desktop.screenWidth) + "x" + std::to_string (desktop.screenHeight) + "x24";
            if (desktop.windowManager)
                ::execlp ("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(),
                          "-pixdepths", "1", "4", "8", "15", "16", "24", "32",
                          "-nolisten", "tcp", "-noreset", static_cast<char*> (nullptr));
            else
                ::execlp ("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp", "-noreset", static_cast<char*> (nullptr));
            ::_exit (127);
        }

        ::close (fds[1]);

        if (pid < 0)
        {
            ::close (fds[0]);
            return;
        }

        std::string number;
        char c = 0;

        while (::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;

        ::close (fds[0]);

        if (number.empty())
            return;

        ::setenv ("DISPLAY", (":" + number).c_str(), 1);
    }

    ~PrivateXServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

private:
    pid_t pid = -1;
};

std::string testFilter()
{
#ifdef GTEST_FLAG_GET
    return GTEST_FLAG_GET (filter);
#else
    return ::testing::GTEST_FLAG (filter);
#endif
}

bool runsDisplaySuite()
{
    return testFilter().find ("Display") != std::string::npos;
}

/** Xlib's own handler ends the process on any protocol error. JUCE puts a
    forgiving one in its place only in a standalone application, so a test
    process would die where the program goes on: a request about a window
    that closed a moment earlier (a dialog, a menu) is answered with
    BadWindow, on the library's connection or on a test's own. */
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Test discovery only lists names: no sandbox, no JUCE.
    for (int i = 1; i < argc; ++i)
        if (std::string (argv[i]).rfind ("--gtest_list_tests", 0) == 0)
            return RUN_ALL_TESTS();

    ::testing::UnitTest::GetInstance()->listeners().Append (new SandboxPerTest());

    // The process's own sandbox holds what lives across its tests: the X
    // server's and the window manager's files, and what the tests share
    // (VELMORA_TEST_PROCESS_FOLDER: the generated catalogue).
    // Named apart from the tests' own ("velmora-tests-"), so that a test
    // looking for the sandbox of a child test process it ran finds that one.
    const auto sandbox = makeSandbox (juce::File::getSpecialLocation (juce::File::tempDirectory), "velmora-tests-XXXXXX");
    ::setenv ("VELMORA_TEST_PROCESS_FOLDER", sandbox.getChildFile ("shared").getFullPathName().toRawUTF8(), 1);
    std::unique_ptr<PrivateXServer> xServer;
    std::unique_ptr<TestDesktop> desktop;

    if (runsDisplaySuite())
    {
        const auto kind = DesktopKind::forTestFilter (testFilter());
        xServer = std::make_unique<PrivateXServer> (kind);
        XSetErrorHandler (ignoreXError);

        if (kind.windowManager)
            desktop = std::make_unique<TestDesktop> (kind);
    }
    else
    {
        // Showing any component makes JUCE open the display, and with DISPLAY
        // unset or empty it tries :0, which may be the private X server of a
        // display test running beside this one: when that test ends, its
        // server goes and takes this process down with it. A display name
        // that no server answers keeps the other tests off every display.
        ::setenv ("DISPLAY", ":none", 1);
    }

    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    desktop.reset();

    if (! keepsTestFiles())
        sandbox.deleteRecursively();

    return result;
}
