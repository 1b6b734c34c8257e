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

bool keyboardFocusIsOnNoWindow()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    ::Window focused = 0;
    int revertTo = 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    return focused == PointerRoot || focused == None;
}
} // namespace platform
