#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    Where a top-level window may go on the X11 desktop.

    The framework gives every display's user area as its whole area on
    Linux; the window manager knows better: its work area (_NET_WORKAREA)
    leaves out the panels and docks. And the frame it draws around a window
    (title bar, borders) is known only once it has framed the window, or
    earlier when it answers _NET_REQUEST_FRAME_EXTENTS.

    Logical pixels, as the framework's component bounds. Message thread only.
*/
namespace platform
{
/** The main display's area that windows may use: the window manager's work
    area within that display, else the display's user area; empty without
    any display. */
juce::Rectangle<int> mainUserArea();

/** How far windowFrame goes for a frame the window manager has not told yet. */
enum class FrameQuery
{
    /** Asks the window manager and waits a little for its answer: before
        the window shows, when nothing else tells the frame. */
    askAndWait,
    /** Only what is known now; never waits (a busy window manager may take
        seconds to answer). */
    knownOnly
};

/** The frame the window manager puts around the peer's window: the frame
    it drew, or, before the window is shown, the one it tells on request
    (it answers at once; askAndWait waits a little for the answer, and not
    at all without a window manager that takes the request). No border
    without a window manager; nothing while the frame is not known yet. */
std::optional<juce::BorderSize<int>> windowFrame (juce::ComponentPeer& peer, FrameQuery query = FrameQuery::askAndWait);

/** The screen bounds of a top-level window's content (its client area) so
    that content and frame lie inside area, centred; the content not smaller
    than minimumSize. When even the smallest window does not fit, the
    frame's top-left corner goes to the area's, so that the title bar stays
    on screen. */
juce::Rectangle<int> placeInArea (juce::Rectangle<int> area, juce::BorderSize<int> frame,
                                  juce::Point<int> minimumSize);

/** Keeps a top-level window at the place and size it is shown with until
    its first paint, the first moment anyone sees it.

    While a window manager frames a new window, the framework can read the
    window's bounds from the X server before the window has them, and take
    the place and size the window was made with (the screen's corner, the
    framework's first size) for its own; at the window's first paint the
    framework then gives the window those bounds itself, so a dialog centred
    over the program opens small, or in the corner. Until the first paint,
    any change of the window's bounds away from those it was shown with is
    taken back; later moves and resizes, by the user or the window manager,
    stand.

    Takes the bounds when the window shows, or now if it shows already; call
    it before anything can have moved a shown window (in the same message as
    showing it). The watch ends with the window. Message thread only. */
void keepPlacedUntilPainted (juce::Component& window);
/** Whether a window manager runs that tells a window's frame before the
    window shows (it takes _NET_REQUEST_FRAME_EXTENTS): worth waiting for.
    Without one, the frame is known only once the window shows, or there is
    none. */
bool windowManagerTellsFramesAhead();
} // namespace platform

//==============================================================================
// Dialogs and message boxes
namespace platform
{
/** The program's main window: the largest of its top-level windows that
    shows and is neither a menu or pop-up (a temporary window) nor a dialog
    or message box that is open (modal); never `besides`. Null when none
    shows. */
juce::Component* findMainWindow (const juce::Component* besides = nullptr);

/** The screen bounds of a dialog's content of `size` whose window, with its
    `frame`, is centred over `over` (the main window with its frame), then
    moved inside `area` with its frame. A window wider or taller than the
    area keeps the frame's left or top edge on the area's, so that its title
    stays on screen. */
juce::Rectangle<int> centreOver (juce::Rectangle<int> over, juce::Rectangle<int> area,
                                 juce::BorderSize<int> frame, juce::Point<int> size);

/** Places a dialog or message box (a top-level window on the desktop) as it
    shows, or now if it shows already: centred over the program's main window
    (findMainWindow; the work area without one), inside the work area
    (mainUserArea) with the frame the window manager gives it; and keeps it
    there until its first paint (keepPlacedUntilPainted). Whatever component
    the framework centred it around, a menu's bar or a pop-up's content, it
    goes over the middle of the main window.

    Asks the window manager for the dialog's frame when it is not known yet,
    and waits a little for the answer (windowFrame). The watch ends with the
    window. Message thread only. */
void placeDialog (juce::Component& dialog);
} // namespace platform
