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

/** Whether the keyboard focus is in one of the program's windows, as the X
    server has it now: one question to the server and a short walk up from
    the focused window. Where the server's focus is on no window in
    particular (PointerRoot or None, as on a server without a window manager
    before any window took it), the keys go to the window under the pointer
    and the framework's own note of its last focus event tells. False
    without a display. */
bool keyboardFocusIsInProgram();
} // namespace platform
