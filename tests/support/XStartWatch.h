#pragma once

#include <juce_graphics/juce_graphics.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SignInPagePixels;

/**
    Times a program's start as the screen shows it: from a moment the caller
    names until the program's top-level window is mapped, and until that
    window's own pixels on the screen show the page it is expected to show.

    The watch has an X connection of its own (libX11 loaded at run time, as
    JUCE loads it). It follows the root window's children (made, mapped,
    moved, unmapped, destroyed) and, once the window is mapped, reads the
    screen back at the page's probe points (SignInPagePixels) where the
    window lies: whenever the DAMAGE extension (libXdamage) reports drawing
    there, and every 20 ms besides (every 2 ms without the extension). A start fails, with the reason, when the first
    window of the program that maps unmaps or goes before it shows the page
    (the program threw a window away), or when another window of the program
    maps before the page shows. Everything it saw goes into a log, each line
    with its milliseconds from the start.

    Made for the bare X server of the display tests and benchmarks, where a
    top-level window is a child of the root and the screen holds what the
    windows drew; start one program at a time. The caller's thread only.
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

    /** Which mapped windows belong to the program being timed. */
    using Match = std::function<bool (const Window&)>;

    /** The page to look for in a window of the given size (its content);
        null to time the map alone. */
    using PageFor = std::function<const SignInPagePixels* (juce::Point<int> size)>;

    /** Milliseconds from the start to the window mapped and to its pixels
        showing the page; unset when it did not come in time. problem says
        what went wrong, empty when nothing did. */
    struct Times
    {
        unsigned long window = 0;
        juce::Rectangle<int> bounds;
        std::optional<double> mappedMs, shownMs;
        std::string problem;
    };

    XStartWatch();
    ~XStartWatch();

    /** False without a display. */
    bool isWatching() const noexcept;

    /** Whether a window manager runs (its windows would frame the program's,
        and the watch follows the root's children). */
    bool hasWindowManager();

    /** Forgets what happened so far (a window gone before). Call it just
        before starting the program. */
    void forgetEarlierEvents();

    /** Waits for the first mapped window that match accepts and, when
        pageFor gives a page for its size, until its pixels show that page;
        timed from started, giving up after timeoutMs in all. title heads
        this start's part of the log. */
    Times waitForWindow (const std::string& title, Clock::time_point started, const Match& match,
                         const PageFor& pageFor, int timeoutMs);

    /** Whether the window is mapped now. */
    bool isMapped (unsigned long window);

    /** Waits until the window is destroyed; false after timeoutMs. */
    bool waitUntilGone (unsigned long window, int timeoutMs);

    /** What the screen shows now. */
    juce::Image captureScreen();

    /** Every line logged so far. */
    const std::vector<std::string>& getLog() const noexcept  { return log; }

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    std::vector<std::string> log;
};
