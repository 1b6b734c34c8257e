// The framework's own X connection and its loaded Xlib functions (it opens
// libX11 at run time), through the headers it offers for this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowManagerRoundTrip.h"

#include "WindowPlacement.h"

namespace platform
{
namespace
{
using juce::X11Symbols;
using juce::XWindowSystemUtilities::Atoms;
using juce::XWindowSystemUtilities::GetXProperty;
using juce::XWindowSystemUtilities::ScopedXLock;

::Display* framework()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window rootOf (::Display* display)
{
    return X11Symbols::getInstance()->xRootWindow (display, X11Symbols::getInstance()->xDefaultScreen (display));
}
} // namespace

WindowManagerRoundTrip::WindowManagerRoundTrip()
{
    auto* display = framework();

    if (display == nullptr || ! windowManagerTellsFramesAhead())
    {
        // With no question sent, `window` stays 0, so isOver() answers true at once and the
        // destructor has nothing to destroy.
        over = true;
        return;
    }

    auto* x = X11Symbols::getInstance();
    ScopedXLock lock;
    const auto root = rootOf (display);
    XSetWindowAttributes attributes {};
    // An InputOnly window has no pixels and must have a border of 0. It is never mapped, and
    // serves only to carry the answer as a property.
    window = x->xCreateWindow (display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, nullptr, 0, &attributes);

    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = Atoms::getCreating (display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    // Sent to the root with these masks, the event reaches the client that manages windows there,
    // while the message itself names the small window.
    x->xSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    x->xFlush (display);
}

WindowManagerRoundTrip::~WindowManagerRoundTrip()
{
    // The display may have gone before this object.
    if (auto* display = framework(); display != nullptr && window != 0)
    {
        ScopedXLock lock;
        X11Symbols::getInstance()->xDestroyWindow (display, window);
        X11Symbols::getInstance()->xFlush (display);
    }
}

bool WindowManagerRoundTrip::isOver()
{
    auto* display = framework();

    // Once over, it stays over without asking again. A display that has gone counts as over too,
    // so a caller that polls does not wait for ever.
    if (over || display == nullptr)
        return true;

    ScopedXLock lock;
    const auto atom = Atoms::getIfExists (display, "_NET_FRAME_EXTENTS");

    if (atom != None)
    {
        // Only the presence of all four numbers counts, not their values: a frame of 0, 0, 0, 0 is
        // an answer too.
        GetXProperty extents (display, window, atom, 0, 4, false, XA_CARDINAL);
        over = extents.success && extents.actualFormat == 32 && extents.numItems == 4;
    }

    return over;
}

std::optional<juce::Rectangle<int>> serverBoundsOf (juce::ComponentPeer& peer)
{
    auto* display = framework();
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());

    if (display == nullptr || window == 0)
        return std::nullopt;

    auto* x = X11Symbols::getInstance();
    ScopedXLock lock;
    ::Window root = 0, child = 0;
    int ignoredX = 0, ignoredY = 0, screenX = 0, screenY = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;

    // The geometry's position is relative to the parent, often the window manager's frame, so it
    // is ignored and the window's own corner is translated to the root. With a frame at (100, 50)
    // and the content at (4, 24) in it, that gives (104, 74).
    if (x->xGetGeometry (display, window, &root, &ignoredX, &ignoredY, &width, &height, &border, &depth) == 0
        || x->xTranslateCoordinates (display, window, root, 0, 0, &screenX, &screenY, &child) == 0)
        return std::nullopt;

    const juce::Rectangle<int> physical (screenX, screenY, static_cast<int> (width), static_cast<int> (height));
    return juce::Desktop::getInstance().getDisplays().physicalToLogical (physical);
}
} // namespace platform
