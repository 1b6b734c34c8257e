#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    Knowing when a busy window manager has caught up, and where a window
    really is.

    A window manager handles a program's requests in the order they reached
    the X server, some time later. A round trip asks it for the frame of a
    small window of its own that never shows (_NET_REQUEST_FRAME_EXTENTS):
    once the answer is there, every request the program made before has
    been handled (the window's moves, its map), however busy the window
    manager was.

    Message thread only.
*/
namespace platform
{
class WindowManagerRoundTrip final
{
public:
    /** Sends the question now. Without a window manager that takes it, the
        round trip is over at once. */
    WindowManagerRoundTrip();
    ~WindowManagerRoundTrip();

    /** Whether the answer has come (never waits). */
    bool isOver();

private:
    unsigned long window = 0;
    bool over = false;

    JUCE_DECLARE_NON_COPYABLE (WindowManagerRoundTrip)
};

/** Where the X server has the peer's window now (its content, in the
    framework's logical screen coordinates): asked of the server, not taken
    from what the framework last heard. Nothing without a display or
    window. */
std::optional<juce::Rectangle<int>> serverBoundsOf (juce::ComponentPeer& peer);
} // namespace platform
