// Counts the events Xlib already holds in memory, and puts a button press there over the
// framework's own connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "XlibQueue.h"

namespace xlibqueue
{
namespace
{
using juce::X11Symbols;
using juce::XWindowSystemUtilities::ScopedXLock;

::Display* frameworkDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}
} // namespace

int eventsWaiting()
{
    ScopedXLock lock;
    // QueuedAlready neither reads the connection nor flushes requests, so asking leaves the queue
    // as it was.
    return X11Symbols::getInstance()->xEventsQueued (frameworkDisplay(), QueuedAlready);
}

// The window must be on the desktop already, since its peer is used unchecked.
void queueButtonPress (juce::Component& window, juce::Point<int> position)
{
    auto* display = frameworkDisplay();
    auto* x = X11Symbols::getInstance();
    const auto id = reinterpret_cast<::Window> (window.getPeer()->getNativeHandle());

    ScopedXLock lock;
    XEvent press {};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = display;
    press.xbutton.window = id;
    press.xbutton.root = x->xRootWindow (display, x->xDefaultScreen (display));
    press.xbutton.x = position.x;
    press.xbutton.y = position.y;
    press.xbutton.button = Button1;
    press.xbutton.same_screen = True;
    press.xbutton.time = CurrentTime;
    x->xSendEvent (display, id, False, ButtonPressMask, &press);
    // The server sends the press before its reply, so waiting for the reply reads the press into
    // Xlib's queue; False keeps queued events instead of discarding them.
    x->xSync (display, False);
}
} // namespace xlibqueue
