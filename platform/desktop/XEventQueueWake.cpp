// The framework's own X connection and its loaded Xlib functions (it opens
// libX11 at run time), through the headers it offers for this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "XEventQueueWake.h"

namespace platform
{
namespace
{
using juce::X11Symbols;
using juce::XWindowSystem;
using juce::XWindowSystemUtilities::Atoms;
using juce::XWindowSystemUtilities::ScopedXLock;

::Display* framework()
{
    // Looks the window system up without creating it, so a run that never set it up gets null here
    // instead of opening an X connection. Both callers in this file treat null as no display and
    // give up.
    auto* system = XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

// Keeps a reference to the window, not a copy, so the window must outlive this object. No peer is
// stored; each look fetches the current one.
XEventQueueWake::XEventQueueWake (juce::Component& topLevelWindow)
    : window (topLevelWindow)
{
    // The timer runs from construction on, so events stranded in Xlib's queue wait about 20 ms
    // before the next look finds them, as long as the message thread is free.
    startTimer (intervalMs);
}

XEventQueueWake::~XEventQueueWake()
{
    stopTimer();
}

// True says only that a wake-up was sent; the waiting events are still unread on return and are
// handled once the framework's loop runs again.
bool XEventQueueWake::wakeIfEventsWait()
{
    auto* display = framework();
    auto* peer = window.getPeer();

    // A window that is not on the desktop has no peer, and so no X window to send to; the next
    // look tries again.
    if (display == nullptr || peer == nullptr)
        return false;

    auto* x = X11Symbols::getInstance();
    // Held until return, so that counting the events, sending and flushing happen as one step on
    // the shared connection.
    ScopedXLock lock;

    // QueuedAlready counts only what Xlib has already read, without touching the socket. The other
    // modes may read the socket themselves and so take more events off it, the very state this
    // look is meant to end.
    if (x->xEventsQueued (display, QueuedAlready) <= 0)
        return false;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = reinterpret_cast<::Window> (peer->getNativeHandle());
    // Zero is never a valid atom, so it marks one not made yet. Making it can need a reply from
    // the X server, which is why it is kept instead of being asked for at each wake-up.
    if (wakeType == 0)
        wakeType = Atoms::getCreating (display, "_VELMORA_WAKE");

    wake.xclient.message_type = wakeType;
    wake.xclient.format = 32;

    // With an empty event mask the server delivers the message to the client that created the
    // window, which is this same connection. The message therefore comes back through the socket
    // and makes it readable.
    x->xSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    // Sending only puts the request in Xlib's output buffer; without the flush it could stay there
    // and nothing would come back to wake the loop.
    x->xFlush (display);
    return true;
}

void XEventQueueWake::timerCallback()
{
    // The answer is not needed here: if events still wait at the next tick, another message goes
    // out.
    wakeIfEventsWait();
}

// Asking for the focus waits for the server's reply, so this call can itself move events into
// Xlib's queue, where XEventQueueWake then finds them.
bool isKeyboardFocusNowhere()
{
    auto* display = framework();

    if (display == nullptr)
        return false;

    auto* x = X11Symbols::getInstance();
    ScopedXLock lock;
    ::Window focused = 0;
    int revertTo = 0;
    x->xGetInputFocus (display, &focused, &revertTo);
    // Only the default screen's root counts as nowhere.
    const auto root = x->xRootWindow (display, x->xDefaultScreen (display));
    // None and PointerRoot are special values the server gives in place of a window id, so they
    // are compared beside the real root window.
    return focused == None || focused == PointerRoot || focused == root;
}
} // namespace platform
