// The framework's own X connection and its loaded Xlib functions (it opens
// libX11 at run time), through the headers it offers for this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace platform
{
namespace
{
::Display* frameworkDisplay()
{
    // Looks the window system up without starting it, so the result is null where the framework
    // has none. Each caller here tests for that before its first Xlib call.
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window focusedWindow (::Display* display)
{
    ::Window focused = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    return focused;
}

::Window rootWindow (::Display* display)
{
    auto* x11 = juce::X11Symbols::getInstance();
    return x11->xRootWindow (display, x11->xDefaultScreen (display));
}

/** Whether `window`, or a window it lies in, is one of the program's: a
    short walk up from it. */
bool isInProgramsWindow (::Display* display, ::Window window)
{
    const auto isProgramsWindow = [] (::Window candidate)
    {
        for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer != nullptr && (::Window) peer->getNativeHandle() == candidate)
                return true;

        return false;
    };

    auto* x11 = juce::X11Symbols::getInstance();

    // Climbs because the focus may be on a child of a peer's window: the child matches no peer,
    // its parent does.
    while (window != 0)
    {
        if (isProgramsWindow (window))
            return true;

        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;

        // A zero status means the server could not answer for this window, and the walk ends as
        // not found.
        if (x11->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return false;

        // Xlib allocates the list of children on each step, so it has to be freed although only
        // the parent is used.
        if (children != nullptr)
            x11->xFree (children);

        // The root belongs to no program, so reaching it ends the loop. Starting from the root
        // itself ends it too, as its parent is 0.
        window = parent == root ? 0 : parent;
    }

    return false;
}

/** The window a window manager names as its own on the root
    (_NET_SUPPORTING_WM_CHECK); None where no window manager runs. */
::Window windowManagersWindow (::Display* display)
{
    using juce::XWindowSystemUtilities::Atoms;
    // Looks the name up without creating it: if no client has ever used the name, no window
    // manager can have set the property.
    const auto atom = Atoms::getIfExists (display, "_NET_SUPPORTING_WM_CHECK");

    if (atom == None)
        return None;

    juce::XWindowSystemUtilities::GetXProperty property (display, rootWindow (display), atom, 0, 1, false, XA_WINDOW);

    if (! property.success || property.actualFormat != 32 || property.numItems != 1 || property.data == nullptr)
        return None;

    // Xlib hands over 32-bit items as longs, eight bytes each on a 64-bit system, so the value is
    // read as one.
    return static_cast<::Window> (*juce::unalignedPointerCast<const unsigned long*> (property.data));
}

bool focusIsWithAnotherProgram (::Display* display)
{
    const auto manager = windowManagersWindow (display);

    if (manager == None)
        return false;

    const auto focused = focusedWindow (display);

    // PointerRoot and None are no window ids, so they must be sorted out before the walk asks the
    // server about the window.
    if (focused == None || focused == PointerRoot || focused == rootWindow (display) || focused == manager)
        return false;

    return ! isInProgramsWindow (display, focused);
}

// The function the framework loaded. Being set also marks the guard as installed.
void (*frameworkSetInputFocus) (::Display*, ::Window, int, ::Time) = nullptr;

/** Stands in for XSetInputFocus in the framework's calls (see
    guardFocusOfOtherPrograms()). */
void setInputFocusUnlessWithAnotherProgram (::Display* display, ::Window window, int revertTo, ::Time time)
{
    // The test that asks the server stands last, so requests with a timestamp or with a button
    // held cost no round trip.
    if (time == CurrentTime && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() && focusIsWithAnotherProgram (display))
        return;

    // Goes through the saved pointer, since the entry in X11Symbols now leads back to this
    // function.
    frameworkSetInputFocus (display, window, revertTo, time);
}

/** The colour as a pixel value of a true-colour visual; the bits of no
    colour channel (a 32-bit visual's alpha) all set. */
unsigned long pixelFor (const Visual& visual, int depth, juce::Colour colour)
{
    const auto channel = [] (unsigned long mask, juce::uint8 value)
    {
        // Counting the trailing zeros of 0 is undefined, so an absent channel leaves here.
        if (mask == 0)
            return 0UL;

        const auto shift = static_cast<unsigned> (__builtin_ctzl (mask));
        const auto maximum = mask >> shift;
        // Scales 0 to 255 onto the channel's range, rounded to nearest. With mask 0xf800 the shift
        // is 11 and the maximum 31, so 128 gives (3968 + 127) / 255 = 16, placed as 0x8000.
        return ((static_cast<unsigned long> (value) * maximum + 127) / 255) << shift;
    };

    // Shifting by the full width of the type is undefined, hence the separate case. Depth 24 gives
    // 0xffffff.
    const auto all = depth >= static_cast<int> (8 * sizeof (unsigned long)) ? ~0UL : (1UL << depth) - 1;
    const auto masks = visual.red_mask | visual.green_mask | visual.blue_mask;
    return channel (visual.red_mask, colour.getRed()) | channel (visual.green_mask, colour.getGreen())
         | channel (visual.blue_mask, colour.getBlue()) | (all & ~masks);
}
} // namespace

void setWindowBackground (juce::ComponentPeer& peer, juce::Colour colour)
{
    auto* display = frameworkDisplay();
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());

    if (display == nullptr || window == 0)
        return;

    // The framework's loaded libX11 (it offers no call for this): the
    // handle only counts it once more.
    using SetBackground = int (*) (::Display*, ::Window, unsigned long);
    // Looked up once, and a null result is kept for the life of the process as well. The display
    // check above comes first, so the framework has its connection by then.
    static const auto setBackground = []() -> SetBackground
    {
        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<SetBackground> (dlsym (library, "XSetWindowBackground")) : nullptr;
    }();

    if (setBackground == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes {};

    // Only a TrueColor visual's masks describe its pixel values directly, which pixelFor() relies
    // on.
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0
        || attributes.visual == nullptr || attributes.visual->c_class != TrueColor)
        return;

    // Changes no pixel already on the screen; the server uses the colour when it next clears or
    // exposes part of the window.
    setBackground (display, window, pixelFor (*attributes.visual, attributes.depth, colour));
}

void sendPendingDrawing()
{
    auto* display = frameworkDisplay();

    if (display == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush (display);
}

bool keyboardFocusIsInProgram()
{
    auto* display = frameworkDisplay();

    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto focused = focusedWindow (display);

    if (focused == PointerRoot || focused == None)
        return juce::Process::isForegroundProcess();

    return isInProgramsWindow (display, focused);
}

void guardFocusOfOtherPrograms()
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* x11 = juce::X11Symbols::getInstance();

    if (frameworkSetInputFocus != nullptr || x11->xSetInputFocus == nullptr)
        return;

    frameworkSetInputFocus = x11->xSetInputFocus;
    x11->xSetInputFocus = setInputFocusUnlessWithAnotherProgram;
}

bool isFocusWithAnotherProgram()
{
    auto* display = frameworkDisplay();

    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return focusIsWithAnotherProgram (display);
}
} // namespace platform
