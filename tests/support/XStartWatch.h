#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/**
    Times a program's start as the display sees it: from a moment the caller
    names until the program's top-level window is mapped, and until the first
    drawing inside that window reaches the screen.

    The watch has an X connection of its own (libX11 and libXdamage loaded at
    run time, as JUCE loads its libraries). It follows the root window's
    children (maps, moves, ends) and every drawing on the screen, through a
    DAMAGE object on the root window made before any program starts, so no
    drawing of a new window can slip past it. Made for the display tests'
    bare X server, where a top-level window is a child of the root; start one
    program at a time. The caller's thread only.
*/
class XStartWatch final
{
public:
    using Clock = std::chrono::steady_clock;

    /** A top-level window as the watch sees it on its map: the process id
        its program gave it (_NET_WM_PID, 0 without one) and the class part
        of its WM_CLASS. */
    struct Window
    {
        unsigned long id = 0;
        pid_t process = 0;
        std::string windowClass;
    };

    /** Which mapped window belongs to the program being timed. */
    using Match = std::function<bool (const Window&)>;

    /** Milliseconds from the start to the map and to the first drawing
        inside the window; unset when it did not come in time. */
    struct Times
    {
        unsigned long window = 0;
        std::optional<double> mappedMs, paintedMs;
    };

    XStartWatch();
    ~XStartWatch();

    /** False without a display, libXdamage or the DAMAGE extension. */
    bool isWatching() const noexcept;

    /** Forgets what happened so far (the repaints that a window gone before
        leaves behind). Call it just before starting the program. */
    void forgetEarlierEvents();

    /** Waits for the first mapped window that match accepts and for the
        first drawing inside it, timed from started; gives up after
        timeoutMs in all. */
    Times waitForFirstPaint (Clock::time_point started, const Match& match, int timeoutMs);

    /** Waits until the window is destroyed; false after timeoutMs. */
    bool waitUntilGone (unsigned long window, int timeoutMs);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
