#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the framework's X events moving.

    The framework reads X events when its connection's socket has data. An
    Xlib call made elsewhere on the message thread that waits for a reply
    (a window's attributes, the pointer, the keyboard focus, a sync) reads
    whatever events came before the reply off the socket into Xlib's own
    queue; nothing then tells the framework's loop that they are there, and
    they wait until the next event arrives. A closed menu's or dialog's
    expose and a click on a menu-bar title sat there until the mouse moved.

    While it lives, it looks at Xlib's queue every intervalMs; when events
    wait there unread, it sends the window a message of its own (which the
    framework ignores), so that the socket has data and the framework's loop
    reads the whole queue.

    Without an X display it does nothing. Message thread only.
*/
namespace platform
{
class XEventQueueWake final : private juce::Timer
{
public:
    /** The wake-ups go to the window of the component's peer (looked up
        each time: a window gets a new peer when its title bar changes). */
    explicit XEventQueueWake (juce::Component& topLevelWindow);
    ~XEventQueueWake() override;

    /** Looks once: when events wait in Xlib's queue, sends the wake-up and
        returns true. */
    bool wakeIfEventsWait();

    static constexpr int intervalMs = 20;

private:
    void timerCallback() override;

    juce::Component& window;
    unsigned long wakeType = 0; // the message's X atom, made once

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWake)
};

/** Whether no window has the X server's keyboard focus: it is on none, on
    the root window or follows the pointer, as a bare server leaves it when
    the window that had it goes. False without an X display. */
bool isKeyboardFocusNowhere();
} // namespace platform
