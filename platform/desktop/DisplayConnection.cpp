// The framework's own X connection and its loaded Xlib functions (it opens
// libX11 at run time), through the headers it offers for this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
void sendPendingDrawing()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush (display);
}

bool keyboardFocusIsInProgram()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focused = 0;
    int revertTo = 0;
    x11->xGetInputFocus (display, &focused, &revertTo);

    if (focused == PointerRoot || focused == None)
        return juce::Process::isForegroundProcess();

    const auto isProgramsWindow = [] (::Window window)
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && (::Window) peer->getNativeHandle() == window)
                return true;

        return false;
    };

    for (auto window = focused; window != 0;)
    {
        if (isProgramsWindow (window))
            return true;

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        if (x11->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;

        if (children != nullptr)
            x11->xFree (children);

        window = parent == root ? 0 : parent;
    }

    return false;
}
} // namespace platform
