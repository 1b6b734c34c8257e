#pragma once

#include <sys/types.h>

#include <memory>
#include <vector>

/**
    Watches the display (DISPLAY) for windows being shown: every window
    mapped as a child of the root window, whichever process made it, counts.
    Under the display tests' bare X server, without a window manager, a
    program's top-level window is such a child. The watch has an X connection
    of its own, with libX11 loaded at run time as JUCE loads it. The test's
    thread only.
*/
class XWindowWatch final
{
public:
    XWindowWatch();
    ~XWindowWatch();

    /** False when there is no display to watch. */
    bool isWatching() const noexcept;

    /** The windows shown since the watch began or since the last call, each
        as the process id its program gave it (_NET_WM_PID), or 0 when it has
        none or is gone already. */
    std::vector<pid_t> takeShownWindows();

    /** Waits until the process shows a window; false after timeoutMs. The
        windows shown meanwhile are taken. */
    bool waitForWindowOf (pid_t process, int timeoutMs);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
