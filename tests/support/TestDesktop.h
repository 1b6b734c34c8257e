#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/**
    The desktop a display test runs on, chosen by the name of its suite.

    Every suite whose name holds "Display" gets a private X server (Xvfb) of
    its own, started by the test's main before anything opens the display.
    Most run on the bare server; a suite name holding one of these words
    asks for more, the first that matches:

    | in the suite's name        | screen      | window manager | compositor |
    |----------------------------|-------------|----------------|------------|
    | "CompositedDesktopDisplay" | 1280 x 800  | openbox        | picom      |
    | "LaptopDesktopDisplay"     | 1366 x 768  | openbox        | picom      |
    | "SmallDesktopDisplay"      | 800 x 600   | openbox        | none       |
    | "DesktopDisplay"           | 1280 x 800  | openbox        | none       |
    | "Display"                  | 1280 x 1024 | none           | none       |

    Each test process starts its own window manager and compositor on its
    own server, so desktop tests run in parallel like the others.
*/
struct DesktopKind
{
    int screenWidth = 1280, screenHeight = 1024;
    bool windowManager = false;
    bool compositor = false;

    /** The desktop for a GoogleTest filter (the test or suite a process
        runs); the bare server for a filter that names no desktop. */
    static DesktopKind forTestFilter (const std::string& filter);
};

/**
    The window manager and compositor of a desktop, started on the X server
    that DISPLAY names when the object is made and ended with it. The
    constructor returns once they manage the screen (they own the
    selections WM_S0 and _NET_WM_CM_S0), or after a generous time without
    them: currentProblem() then tells, and the desktop tests fail on it
    instead of running on a desktop they did not ask for.

    The test's main thread only, before the test's first window.
*/
class TestDesktop final
{
public:
    explicit TestDesktop (const DesktopKind& kind);
    ~TestDesktop();

    /** The desktop this process runs on; the bare one while no TestDesktop
        lives. */
    static const DesktopKind& current() noexcept;

    /** Empty when the desktop runs as asked; else what failed to start. */
    static const std::string& currentProblem() noexcept;

    /** The window manager's process; 0 on a bare server. */
    static pid_t windowManagerProcess() noexcept;

private:
    bool startAndWait (const std::vector<std::string>& command, const char* selection, const std::string& logFile = {});

    std::vector<pid_t> processes;

    TestDesktop (const TestDesktop&) = delete;
    TestDesktop& operator= (const TestDesktop&) = delete;
};
