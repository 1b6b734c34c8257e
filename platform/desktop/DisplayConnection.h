#pragma once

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

/** Whether the X server's keyboard focus is on no window in particular
    (PointerRoot or None, as on a server without a window manager before any
    window took it): keys then go to the window under the pointer. False
    without a display. */
bool keyboardFocusIsOnNoWindow();
} // namespace platform
