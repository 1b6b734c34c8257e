#include "TestDesktop.h"

#include "ChildProcesses.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct CurrentDesktop
{
    DesktopKind kind;
    std::string problem;
    pid_t windowManager = 0;
};

CurrentDesktop& currentDesktop()
{
    static CurrentDesktop desktop;
    return desktop;
}

/** Starts `command` with its output thrown away, or written to `logFile`. */
pid_t startQuietly (const std::vector<std::string>& command, const std::string& logFile = {})
{
    const auto parent = ::getpid();
    const auto child = ::fork();

    if (child != 0)
        return child;

    // The helper goes with the test process, however that ends.
    ::prctl (PR_SET_PDEATHSIG, SIGTERM);

    if (::getppid() != parent)
        ::_exit (1);

    const int devNull = ::open ("/dev/null", O_RDWR);
    const int log = logFile.empty() ? devNull : ::open (logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2 (devNull, 0);
    ::dup2 (log >= 0 ? log : devNull, 1);
    ::dup2 (log >= 0 ? log : devNull, 2);

    std::vector<char*> arguments;

    for (const auto& word : command)
        arguments.push_back (const_cast<char*> (word.c_str()));

    arguments.push_back (nullptr);
    ::execvp (arguments[0], arguments.data());
    ::_exit (127);
}

/** Whether the window manager takes charge of a window asked to show
    (asking again now and then) before the deadline: it puts the window in
    a frame of its own. A window mapped before the manager redirects the
    screen's windows shows too, without a frame, and the manager may never
    read what it says of itself (a panel's reserved strip). */
bool showsWindows (Display* display, std::chrono::steady_clock::time_point deadline)
{
    const auto probe = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    bool shown = false;

    for (int round = 0; ! shown && std::chrono::steady_clock::now() < deadline; ++round)
    {
        if (round % 25 == 0)
            XMapWindow (display, probe);

        XWindowAttributes attributes {};
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        shown = XGetWindowAttributes (display, probe, &attributes) != 0 && attributes.map_state == IsViewable
             && XQueryTree (display, probe, &root, &parent, &children, &count) != 0 && parent != root;

        if (children != nullptr)
            XFree (children);

        if (! shown)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    XDestroyWindow (display, probe);
    XSync (display, False);
    return shown;
}

/** Reaps the process when it has ended. */
bool hasExited (pid_t process)
{
    return ::waitpid (process, nullptr, WNOHANG) == process;
}
} // namespace

DesktopKind DesktopKind::forTestFilter (const std::string& filter)
{
    struct Entry
    {
        const char* word;
        DesktopKind kind;
    };

    static const Entry entries[] = {
        { "CompositedDesktopDisplay", { 1280, 800, true, true } },
        { "LaptopDesktopDisplay", { 1366, 768, true, true } },
        { "SmallDesktopDisplay", { 800, 600, true, false } },
        { "DesktopDisplay", { 1280, 800, true, false } },
    };

    for (const auto& entry : entries)
        if (filter.find (entry.word) != std::string::npos)
            return entry.kind;

    return {};
}

TestDesktop::TestDesktop (const DesktopKind& kind)
{
    currentDesktop().kind = kind;

    // Openbox reads its settings from the test's private home; with none
    // there it takes Debian's, the same on every machine.
    // VELMORA_TEST_WM_LOG names a file prefix: openbox then writes why it
    // focused or refused to focus each window to <prefix><test's pid>.
    if (kind.windowManager)
    {
        const auto* wmLog = std::getenv ("VELMORA_TEST_WM_LOG");
        const auto command = wmLog != nullptr ? std::vector<std::string> { "openbox", "--debug", "--debug-focus" }
                                              : std::vector<std::string> { "openbox" };

        if (! startAndWait (command, "WM_S0", wmLog != nullptr ? wmLog + std::to_string (::getpid()) : std::string()))
            return;

        currentDesktop().windowManager = processes.back();
    }

    // The X render back end: a virtual server has no GL.
    if (kind.compositor && ! startAndWait ({ "picom", "--backend", "xrender", "--config", "/dev/null" }, "_NET_WM_CM_S0"))
        startAndWait ({ "xcompmgr" }, "_NET_WM_CM_S0");
}

TestDesktop::~TestDesktop()
{
    currentDesktop() = {};

    for (auto it = processes.rbegin(); it != processes.rend(); ++it)
        childprocesses::terminateAndReap (*it, 2000);
}

const DesktopKind& TestDesktop::current() noexcept
{
    return currentDesktop().kind;
}

const std::string& TestDesktop::currentProblem() noexcept
{
    return currentDesktop().problem;
}

pid_t TestDesktop::windowManagerProcess() noexcept
{
    return currentDesktop().windowManager;
}

bool TestDesktop::startAndWait (const std::vector<std::string>& command, const char* selection, const std::string& logFile)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        currentDesktop().problem = "no X display for " + command.front();
        return false;
    }

    const auto process = startQuietly (command, logFile);
    const auto selectionAtom = XInternAtom (display, selection, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    bool owned = false, exited = process <= 0;

    // The helper announces that it runs by taking its selection; until
    // then the screen is not managed yet (or the helper failed to start).
    while (! exited && std::chrono::steady_clock::now() < deadline)
    {
        if (hasExited (process))
        {
            exited = true;
            break;
        }

        if (XGetSelectionOwner (display, selectionAtom) != None)
        {
            owned = true;
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    // A window manager that has just taken its selection may still be
    // setting itself up and drop the windows shown meanwhile: it is ready
    // once it shows a probe window of ours.
    if (owned && std::string (selection) == "WM_S0")
        owned = showsWindows (display, deadline);

    XCloseDisplay (display);

    if (owned)
    {
        processes.push_back (process);
        currentDesktop().problem.clear();
        return true;
    }

    if (! exited)
        childprocesses::terminateAndReap (process, 1000);

    currentDesktop().problem = command.front() + " did not take " + selection;
    return false;
}
