#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include <sys/types.h>

/**
    The test's own hand and eyes on the X desktop (DISPLAY): real input
    through the X server (the XTest extension), the requests a window
    manager gets from pagers and task bars, and what the screen shows.

    Input made here reaches a program exactly as a person's would: through
    the server, to whichever window has the server's focus, under whatever
    window manager runs (TestDesktop.h). A test in the program's own process
    pumps the message loop afterwards (shelltest::pumpUntil) so that the
    program sees it.

    Windows are X window ids; a JUCE window's id is its peer's native
    handle (windowOf).

    It has an X connection of its own. The test's thread only.
*/
class XDesktop final
{
public:
    using WindowId = unsigned long;

    XDesktop();
    ~XDesktop();

    /** False when there is no display. */
    bool isOpen() const noexcept;

    //==============================================================================
    /** The X window of the component's peer; 0 when it has none. */
    static WindowId windowOf (const juce::Component& component);

    /** A window of another program's: the first client window, among the
        root's children and theirs (a window manager's frames), that the
        process named as its own (_NET_WM_PID) and that is viewable; 0 when
        it shows none. */
    WindowId viewableWindowOf (pid_t process);

    /** The root window's child that holds the window: the window manager's
        frame, or the window itself on a bare server; 0 for a gone window. */
    WindowId topLevelOf (WindowId window);

    /** The window's area in screen coordinates; empty for a gone window. */
    juce::Rectangle<int> screenBounds (WindowId window);

    /** The frame's edges around the window as the window manager tells
        them (_NET_FRAME_EXTENTS); none on a bare server. */
    juce::BorderSize<int> frameExtents (WindowId window);

    /** The screen's area without panels (_NET_WORKAREA); the whole screen
        without a window manager. */
    juce::Rectangle<int> workArea();

    /** The window the window manager calls active (_NET_ACTIVE_WINDOW); 0
        without one. */
    WindowId activeWindow();

    /** The window that has the X server's keyboard focus (0 for none, 1 for
        PointerRoot). */
    WindowId inputFocus();

    /** Whether a compositing manager runs (it owns _NET_WM_CM_S0). */
    bool hasCompositor();

    /** Whether the window is the ancestor or lies inside it (false for a
        window that has gone). */
    bool isInside (WindowId window, WindowId ancestor);

    /** Whether the window and all its ancestors are mapped. */
    bool isViewable (WindowId window);

    /** Whether the window manager has the window minimised (WM_STATE
        IconicState). */
    bool isIconic (WindowId window);

    //==============================================================================
    /** Presses and releases the key with its modifiers (Shift, Ctrl, Alt),
        as a keyboard does. */
    void pressKey (const juce::KeyPress& key);

    /** Types the text, key by key (ASCII). */
    void type (const juce::String& text);

    /** Moves the pointer to a screen position. */
    void moveMouse (juce::Point<int> screenPosition);

    /** Moves the pointer there and presses and releases the button (1 left,
        3 right). */
    void click (juce::Point<int> screenPosition, int button = 1);

    void pressButton (int button = 1);
    void releaseButton (int button = 1);

    //==============================================================================
    /** Asks the window manager to activate the window as a task bar or
        Alt+Tab does (_NET_ACTIVE_WINDOW from a pager). */
    void activate (WindowId window);

    /** Asks the window manager to minimise the window (XIconifyWindow). */
    void iconify (WindowId window);

    /** Moves a window of the root (the frame, where a window manager runs)
        from this connection, as a window manager does when the user drags
        the title bar: its program learns of it only from the server. */
    void moveWindow (WindowId window, juce::Point<int> screenPosition);

    /** Tells the window where it is now, as a window manager does after it
        restacked the window's frame without moving it (a synthetic
        ConfigureNotify with the window's own geometry, ICCCM 4.1.5). */
    void sendConfigureNotify (WindowId window);

    /** Gives the window the X server's keyboard focus directly, as a bare
        server's user gets it by clicking into a window. */
    void focus (WindowId window);

    /** Shows a panel (a dock, as a task bar is) along the screen's bottom
        edge that reserves its height: the window manager's work area
        leaves it out. It stays until the object goes. */
    void addBottomPanel (int height);

    /** Shows a plain window of another program (this connection's) at the
        screen position, which takes the keyboard focus when it is
        activated or given it. It stays until the object goes. */
    WindowId addWindow (juce::Rectangle<int> bounds, const juce::String& title);

    //==============================================================================
    /** What the screen shows in the area (root window coordinates), every
        window on top included; a null image when the area is off screen. */
    juce::Image capture (juce::Rectangle<int> screenArea);

    /** What the screen shows where the window is. */
    juce::Image capture (WindowId window)  { return capture (screenBounds (window)); }

    /** Sends everything queued to the server and waits until it has
        handled it. */
    void sync();

    /** Waits until the window manager has handled every request that
        reached the server before the call (it answers a request of this
        connection's, which it reads after them); at most a minute. Returns
        at once without a window manager. */
    void waitForWindowManager();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE (XDesktop)
};
