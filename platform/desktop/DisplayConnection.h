#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The framework's connection to the X display.

    Message thread only.
*/
namespace platform
{
/** Hands the requests that the framework has queued for the display (its
    drawing among them) to the X server now, without waiting for an answer.
    The framework sends them whenever it next reads the display's events;
    call this before a long piece of work on the message thread, so that a
    frame painted just before it reaches the screen at once. Does nothing
    without a display. */
void sendPendingDrawing();

/** Has the X server fill the peer's window with the colour wherever the
    program has not drawn yet: from the moment the window shows until its
    first paint reaches the screen, and where a resize uncovers part of it.
    The framework makes its windows without a background, so the window
    would show whatever lay beneath it there (the root's grey pattern on a
    bare server). Call it before the window shows; the colour is taken as
    opaque. Does nothing without a display, or on a window whose visual is
    not true-colour. */
void setWindowBackground (juce::ComponentPeer& peer, juce::Colour colour);

/** Whether the keyboard focus is in one of the program's windows, as the X
    server has it now: one question to the server and a short walk up from
    the focused window. Where the server's focus is on no window in
    particular (PointerRoot or None, as on a server without a window manager
    before any window took it), the keys go to the window under the pointer
    and the framework's own note of its last focus event tells. False
    without a display. */
bool keyboardFocusIsInProgram();

/** Keeps the program from taking the keyboard focus back from another
    program that the window manager has just given it. Once per process;
    later calls do nothing.

    The framework answers some focus changes by asking the X server for the
    focus without a timestamp: handling a FocusIn late, it sees that its
    window holds the focus, decides to give it to the window, and only then
    asks the server, which meanwhile may have given the focus to another
    program (the user pressed Alt+Tab or clicked a task bar). Without a
    timestamp the server grants the late request, and the focus jumps back.
    On a busy machine the gap is long enough for a person to meet it.

    From now on such a request without a timestamp is dropped when a window
    manager runs, the focus is on another program's window (not on one of
    this program's, nor on nothing, the root or the window manager's own
    window), and no mouse button is held in this program (a click into its
    window takes the focus where no window manager gives it). Requests with
    a timestamp, which the server itself judges against later focus changes,
    and every request without a window manager pass unchanged. */
void guardFocusOfOtherPrograms();

/** Whether a focus request without a timestamp made now would be dropped
    for another program's sake (see guardFocusOfOtherPrograms()), mouse
    buttons aside. False without a display. */
bool isFocusWithAnotherProgram();
} // namespace platform
