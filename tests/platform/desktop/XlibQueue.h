#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The framework's own X connection, seen from the tests: the events that
    wait in Xlib's queue, and a way to put one there. Message thread.
*/
namespace xlibqueue
{
/** How many events Xlib has read off the connection and not yet given
    out. */
int eventsWaiting();

/** Sends the component's window a press of the left button at a point of
    it, as the server would, and lets Xlib read it into its queue with a
    round trip, as any Xlib call that waits for a reply does: the
    connection's socket has nothing more to say afterwards. */
void queueButtonPress (juce::Component& window, juce::Point<int> position);
} // namespace xlibqueue
