/*
 * Works an X desktop through an Xlib connection of its own: it fakes keys and pointer input with
 * XTest, sends the requests a pager would send, and reads properties, geometry and pixels back.
 * The constructor leaves the connection null when no display opens, and the methods that use it do
 * not test for that, so isOpen() has to be checked first. Queries on windows that may vanish swap
 * in an error handler that ignores errors, since Xlib's default one ends the process. Input and
 * requests end with a sync, which proves that the server has handled them, not that the window
 * manager or a program has.
 */
#include "XDesktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// X11 names a key-event type KeyPress, which JUCE's class of that name must
// not meet below.
#undef KeyPress

#include <chrono>
#include <thread>
#include <vector>

// Holds the Xlib types, so that the header needs none of Xlib's macros. It does not close the
// display itself; the destructor of XDesktop does.
struct XDesktop::Connection
{
    Display* display = nullptr;
    Window root = 0;

    // False makes the server create a name it does not know yet, so the atom can be used even
    // where no window manager has ever run.
    Atom atom (const char* name) { return XInternAtom (display, name, False); }

    /** The 32-bit items of a window property (as longs, as Xlib gives them). */
    std::vector<long> longs (Window window, const char* name, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;

        // Xlib has one error handler for the whole process, not one per display, so the previous
        // one is put back at the end. That also lets calls nest: a caller's own ignoring handler
        // is in force again afterwards.
        const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        // Reads at most 64 items. A missing property, one of another type and a window that has
        // gone all end as an empty vector, which the callers take as "not told".
        if (XGetWindowProperty (display, window, atom (name), 0, 64, False, type, &actualType, &format, &count,
                                &remaining, &data) == Success
            && data != nullptr && format == 32)
        {
            const auto* items = reinterpret_cast<const long*> (data);
            values.assign (items, items + count);
        }

        if (data != nullptr)
            XFree (data);

        // Errors still on their way arrive during this sync, while the ignoring handler is in
        // place; with the order reversed they would reach the previous handler.
        XSync (display, False);
        XSetErrorHandler (previous);
        return values;
    }

    /** The window's parent, or 0 when the window has gone. */
    Window parentOf (Window window)
    {
        Window rootOfTree = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        // A window that has gone raises an X error before the call returns 0, and no handler is
        // set here: callers set the ignoring one around their whole climb. The root's parent is 0
        // as well, which ends a climb.
        if (XQueryTree (display, window, &rootOfTree, &parent, &children, &count) == 0)
            return 0;

        if (children != nullptr)
            XFree (children);

        return parent;
    }

    // The message names the window but is sent to the root, with the event masks a window manager
    // listens on there. An X client message holds five longs, so `data` may have at most five
    // items; those left out stay 0.
    void sendToRoot (Window window, const char* messageType, std::initializer_list<long> data)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom (messageType);
        event.xclient.format = 32;

        int i = 0;
        for (const auto value : data)
            event.xclient.data.l[i++] = value;

        XSendEvent (display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync (display, False);
    }

    /** Whether the keyboard makes the symbol with Shift held: it is not
        on its key's first level ('@', '_', ':'). */
    bool isShifted (KeySym symbol)
    {
        // On a US layout '@' is the second level of the key '2', so it needs Shift, while 'a' is
        // on the first level of its key and does not. A symbol that no key makes has keycode 0 and
        // gives false.
        const auto code = XKeysymToKeycode (display, symbol);
        return code != 0 && XkbKeycodeToKeysym (display, code, 0, 0) != symbol
            && XkbKeycodeToKeysym (display, code, 0, 1) == symbol;
    }

    void fakeKey (KeySym symbol, bool down)
    {
        // A symbol without a key in the current layout is skipped, so it shows as missing text.
        // The last argument of the XTest call is a delay in milliseconds; CurrentTime is 0, which
        // means none.
        if (const auto code = XKeysymToKeycode (display, symbol); code != 0)
            XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime);
    }
};

namespace
{
// Sets `needsShift` for capitals and otherwise leaves it alone, so the caller has to start it at
// false. Keys outside the table and printable ASCII give NoSymbol.
KeySym keySymbolOf (const juce::KeyPress& key, bool& needsShift)
{
    struct Special
    {
        int juceCode;
        KeySym symbol;
    };

    static const Special specials[] = {
        { juce::KeyPress::spaceKey, XK_space },
        { juce::KeyPress::escapeKey, XK_Escape },
        { juce::KeyPress::returnKey, XK_Return },
        { juce::KeyPress::tabKey, XK_Tab },
        { juce::KeyPress::deleteKey, XK_Delete },
        { juce::KeyPress::backspaceKey, XK_BackSpace },
        { juce::KeyPress::upKey, XK_Up },
        { juce::KeyPress::downKey, XK_Down },
        { juce::KeyPress::leftKey, XK_Left },
        { juce::KeyPress::rightKey, XK_Right },
        { juce::KeyPress::homeKey, XK_Home },
        { juce::KeyPress::endKey, XK_End },
        { juce::KeyPress::pageUpKey, XK_Page_Up },
        { juce::KeyPress::pageDownKey, XK_Page_Down },
        { juce::KeyPress::F4Key, XK_F4 },
    };

    const auto code = key.getKeyCode();

    for (const auto& special : specials)
        if (special.juceCode == code)
            return special.symbol;

    // Printable ASCII: the key symbols are the characters themselves; a
    // capital is its small letter's key with Shift.
    if (code >= 'A' && code <= 'Z')
    {
        // This holds for shortcuts too: 'S' with Ctrl presses Ctrl+Shift+S, and 's' with Ctrl
        // presses Ctrl+S.
        needsShift = true;
        return static_cast<KeySym> (code - 'A' + 'a');
    }

    if (code >= 0x20 && code < 0x7f)
        return static_cast<KeySym> (code);

    return NoSymbol;
}
} // namespace

XDesktop::XDesktop()
{
    auto opened = std::make_unique<Connection>();
    opened->display = XOpenDisplay (nullptr);

    if (opened->display == nullptr)
        return;

    opened->root = DefaultRootWindow (opened->display);

    // Stored only once the display is open, so a connection that is not null has a usable display.
    connection = std::move (opened);
}

XDesktop::~XDesktop()
{
    // Closing the connection makes the server destroy the windows created on it, which is how
    // those of addPanel-like helpers and addWindow end with this object.
    if (connection != nullptr)
        XCloseDisplay (connection->display);
}

bool XDesktop::isOpen() const noexcept
{
    return connection != nullptr;
}

//==============================================================================
XDesktop::WindowId XDesktop::windowOf (const juce::Component& component)
{
    if (auto* peer = component.getPeer())
        return reinterpret_cast<WindowId> (peer->getNativeHandle());

    return 0;
}

XDesktop::WindowId XDesktop::viewableWindowOf (pid_t process)
{
    const auto childrenOf = [this] (Window window)
    {
        Window rootOfTree = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;

        if (XQueryTree (connection->display, window, &rootOfTree, &parent, &children, &count) != 0 && children != nullptr)
        {
            result.assign (children, children + count);
            XFree (children);
        }

        return result;
    };

    // Windows can vanish between the listing and the questions about them. The calls to longs()
    // and isViewable() below set handlers of their own and put this one back each time.
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    WindowId found = 0;

    for (const auto top : childrenOf (connection->root))
    {
        auto candidates = childrenOf (top);
        // The root's child is tried before its own children, so a window without a frame is found
        // as well.
        candidates.insert (candidates.begin(), top);

        for (const auto window : candidates)
        {
            const auto owner = connection->longs (window, "_NET_WM_PID", XA_CARDINAL);

            // The loops run on after a hit, and the test for 0 keeps the first one. The server
            // lists children from the bottom of the stack up, so of several matches under the root
            // the lowest wins.
            if (found == 0 && owner.size() == 1 && owner.front() == process && isViewable (window))
                found = window;
        }
    }

    XSync (connection->display, False);
    XSetErrorHandler (previous);
    return found;
}

XDesktop::WindowId XDesktop::topLevelOf (WindowId window)
{
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    WindowId found = 0;

    // Climbs until the parent is the root. With window 7 in frame 5 on the root, the first round
    // moves on to 5 and the second finds 5. A window that has gone, or the root itself, has parent
    // 0 and gives 0.
    for (auto current = static_cast<Window> (window); current != 0 && found == 0;)
    {
        const auto parent = connection->parentOf (current);

        if (parent == connection->root)
            found = current;

        current = parent;
    }

    XSetErrorHandler (previous);
    return found;
}

bool XDesktop::isInside (WindowId window, WindowId ancestor)
{
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    auto current = static_cast<Window> (window);

    while (current != 0 && current != connection->root && current != ancestor)
        current = connection->parentOf (current);

    XSetErrorHandler (previous);
    // The test for 0 matters when the climb broke off at a window that has gone: without it an
    // ancestor of 0 would count as a match.
    return current != 0 && current == ancestor;
}

juce::Rectangle<int> XDesktop::screenBounds (WindowId window)
{
    auto* display = connection->display;
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes {};
    juce::Rectangle<int> bounds;

    if (XGetWindowAttributes (display, window, &attributes) != 0)
    {
        int x = 0, y = 0;
        Window child = 0;
        // The attributes give a position relative to the parent, which is the frame under a window
        // manager, so the window's own origin is translated to the root: a window at (1, 20) in a
        // frame at (100, 100) gives (101, 120).
        XTranslateCoordinates (display, window, connection->root, 0, 0, &x, &y, &child);
        bounds = { x, y, attributes.width, attributes.height };
    }

    XSync (display, False);
    XSetErrorHandler (previous);
    return bounds;
}

juce::BorderSize<int> XDesktop::frameExtents (WindowId window)
{
    // left, right, top, bottom
    const auto values = connection->longs (window, "_NET_FRAME_EXTENTS", XA_CARDINAL);

    if (values.size() != 4)
        return {};

    // BorderSize takes top, left, bottom, right, so the values change places: 1, 2, 20, 5 in the
    // property become top 20, left 1, bottom 5, right 2.
    return { static_cast<int> (values[2]), static_cast<int> (values[0]), static_cast<int> (values[3]),
             static_cast<int> (values[1]) };
}

juce::Rectangle<int> XDesktop::workArea()
{
    const auto values = connection->longs (connection->root, "_NET_WORKAREA", XA_CARDINAL);

    // The property holds four numbers for each virtual desktop, so it may be longer than four; the
    // first desktop's are used.
    if (values.size() >= 4)
        return { static_cast<int> (values[0]), static_cast<int> (values[1]), static_cast<int> (values[2]),
                 static_cast<int> (values[3]) };

    auto* display = connection->display;
    return { 0, 0, DisplayWidth (display, DefaultScreen (display)), DisplayHeight (display, DefaultScreen (display)) };
}

XDesktop::WindowId XDesktop::activeWindow()
{
    const auto values = connection->longs (connection->root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // A window manager may also store 0 here when no window is active, so 0 does not prove that
    // none runs.
    return values.empty() ? 0 : static_cast<WindowId> (values[0]);
}

XDesktop::WindowId XDesktop::inputFocus()
{
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus (connection->display, &focused, &revertTo);
    return focused;
}

bool XDesktop::hasCompositor()
{
    // A compositing manager announces itself by owning this selection; the 0 at the end of the
    // name is the screen number.
    return XGetSelectionOwner (connection->display, connection->atom ("_NET_WM_CM_S0")) != None;
}

bool XDesktop::isViewable (WindowId window)
{
    auto* display = connection->display;
    const auto previous = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes {};
    // A mapped window inside an unmapped ancestor has the state IsUnviewable, so this one
    // comparison covers the ancestors too.
    const auto viewable = XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    XSync (display, False);
    XSetErrorHandler (previous);
    return viewable;
}

bool XDesktop::isIconic (WindowId window)
{
    // The property's type is an atom of the same name, not CARDINAL; asking for another type would
    // return no items. The first item is the state.
    const auto values = connection->longs (window, "WM_STATE", connection->atom ("WM_STATE"));
    return ! values.empty() && values[0] == IconicState;
}

//==============================================================================
void XDesktop::pressKey (const juce::KeyPress& key)
{
    bool shift = false;
    const auto symbol = keySymbolOf (key, shift);
    jassert (symbol != NoSymbol);

    const auto modifiers = key.getModifiers();
    // Shift can come from three sides: a capital letter, the key press's own modifiers, or a
    // symbol such as '@' that sits on the upper level of its key.
    shift = shift || modifiers.isShiftDown() || connection->isShifted (symbol);

    std::vector<KeySym> held;

    if (modifiers.isCtrlDown())
        held.push_back (XK_Control_L);

    if (modifiers.isAltDown())
        held.push_back (XK_Alt_L);

    if (shift)
        held.push_back (XK_Shift_L);

    for (const auto modifier : held)
        connection->fakeKey (modifier, true);

    connection->fakeKey (symbol, true);
    connection->fakeKey (symbol, false);

    // Modifiers come up in reverse order and after the key, so the key is pressed and released
    // while they are all held. Ctrl and 'A' give Ctrl down, Shift down, a down, a up, Shift up,
    // Ctrl up.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        connection->fakeKey (*it, false);

    sync();
}

void XDesktop::type (const juce::String& text)
{
    for (const auto character : text)
        pressKey (juce::KeyPress (static_cast<int> (character)));
}

void XDesktop::moveMouse (juce::Point<int> screenPosition)
{
    // The -1 stands for the screen the pointer is on now.
    XTestFakeMotionEvent (connection->display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    sync();
}

void XDesktop::click (juce::Point<int> screenPosition, int button)
{
    // A faked button event carries no position and lands wherever the pointer is, so the move has
    // to come first.
    moveMouse (screenPosition);
    pressButton (button);
    releaseButton (button);
}

void XDesktop::pressButton (int button)
{
    XTestFakeButtonEvent (connection->display, static_cast<unsigned int> (button), True, CurrentTime);
    sync();
}

void XDesktop::releaseButton (int button)
{
    XTestFakeButtonEvent (connection->display, static_cast<unsigned int> (button), False, CurrentTime);
    sync();
}

//==============================================================================
void XDesktop::activate (WindowId window)
{
    // Source 2: a pager or task bar, which the window manager obeys at once.
    connection->sendToRoot (window, "_NET_ACTIVE_WINDOW", { 2, CurrentTime, 0 });
}

void XDesktop::iconify (WindowId window)
{
    auto* display = connection->display;
    // This only sends a request to the root: without a window manager nothing happens, and with
    // one the state changes some time later, so callers poll isIconic().
    XIconifyWindow (display, window, DefaultScreen (display));
    sync();
}

void XDesktop::moveWindow (WindowId window, juce::Point<int> screenPosition)
{
    XMoveWindow (connection->display, window, screenPosition.x, screenPosition.y);
    sync();
}

void XDesktop::sendConfigureNotify (WindowId window)
{
    auto* display = connection->display;
    // A synthetic ConfigureNotify carries root coordinates, unlike the server's own, which are
    // relative to the parent; hence the screen position and not the window's place in its frame.
    const auto area = screenBounds (window);

    XEvent event {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.send_event = True;
    event.xconfigure.display = display;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.x = area.getX();
    event.xconfigure.y = area.getY();
    event.xconfigure.width = area.getWidth();
    event.xconfigure.height = area.getHeight();
    event.xconfigure.above = None;
    XSendEvent (display, window, False, StructureNotifyMask, &event);
    sync();
}

void XDesktop::focus (WindowId window)
{
    // The window has to be viewable already, or the server answers with an error, and no ignoring
    // handler is set here. If the window is hidden later, the focus goes to its nearest viewable
    // ancestor.
    XSetInputFocus (connection->display, window, RevertToParent, CurrentTime);
    sync();
}

void XDesktop::addBottomPanel (int height)
{
    auto* display = connection->display;
    const auto screen = DefaultScreen (display);
    const auto width = DisplayWidth (display, screen);
    const auto top = DisplayHeight (display, screen) - height;

    const auto panel = XCreateSimpleWindow (display, connection->root, 0, top, static_cast<unsigned int> (width),
                                            static_cast<unsigned int> (height), 0, 0, 0);

    // The type and the struts are set before the window is mapped, because the window manager
    // reads them when it starts to manage the window.
    const auto dock = connection->atom ("_NET_WM_WINDOW_TYPE_DOCK");
    XChangeProperty (display, panel, connection->atom ("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&dock), 1);

    // left, right, top, bottom, then the start and end of each edge's strip.
    const long strut[12] = { 0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1 };
    // The last two values span the bottom strip, columns 0 to 1279 on a screen 1280 wide. Xlib
    // expects items of format 32 as longs, whatever the size of a long. The older _NET_WM_STRUT
    // below takes just the first four.
    XChangeProperty (display, panel, connection->atom ("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (strut), 12);
    XChangeProperty (display, panel, connection->atom ("_NET_WM_STRUT"), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (strut), 4);

    XMapWindow (display, panel);
    sync();
}

XDesktop::WindowId XDesktop::addWindow (juce::Rectangle<int> bounds, const juce::String& title)
{
    auto* display = connection->display;
    const auto window = XCreateSimpleWindow (display, connection->root, bounds.getX(), bounds.getY(),
                                             static_cast<unsigned int> (bounds.getWidth()),
                                             static_cast<unsigned int> (bounds.getHeight()), 0, 0, 0xffffff);
    XStoreName (display, window, title.toRawUTF8());

    // It takes the keyboard focus when given it, as an ordinary program's
    // window does, and asks to go where it says.
    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints (display, window, &hints);

    // The US flags say that the user chose the place and size, which asks the window manager to
    // keep them instead of placing the window itself.
    XSizeHints size {};
    size.flags = USPosition | USSize;
    size.x = bounds.getX();
    size.y = bounds.getY();
    size.width = bounds.getWidth();
    size.height = bounds.getHeight();
    XSetWMNormalHints (display, window, &size);

    XSelectInput (display, window, KeyPressMask | FocusChangeMask);
    XMapRaised (display, window);
    sync();
    return window;
}

//==============================================================================
juce::Image XDesktop::capture (juce::Rectangle<int> screenArea)
{
    auto* display = connection->display;
    const juce::Rectangle<int> screen (0, 0, DisplayWidth (display, DefaultScreen (display)),
                                       DisplayHeight (display, DefaultScreen (display)));
    // XGetImage fails for an area that reaches past the root, so the area is clipped first. A
    // request for x from -10 to 40 gives an image 40 wide whose left column is screen column 0.
    const auto area = screenArea.getIntersection (screen);

    if (area.isEmpty())
        return {};

    auto* shot = XGetImage (display, connection->root, area.getX(), area.getY(), static_cast<unsigned int> (area.getWidth()),
                            static_cast<unsigned int> (area.getHeight()), AllPlanes, ZPixmap);

    if (shot == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto value = XGetPixel (shot, x, y);
                // The shifts fit a visual with eight bits each for red, green and blue, red
                // highest: 0x336699 gives 0x33, 0x66 and 0x99.
                pixels.setPixelColour (x, y, juce::Colour (static_cast<juce::uint8> ((value & shot->red_mask) >> 16),
                                                           static_cast<juce::uint8> ((value & shot->green_mask) >> 8),
                                                           static_cast<juce::uint8> (value & shot->blue_mask)));
            }
    }

    // Frees the pixel data together with the XImage; the JUCE image has its own copy by now.
    XDestroyImage (shot);
    return image;
}

void XDesktop::sync()
{
    // False keeps events that have arrived in the queue instead of throwing them away.
    XSync (connection->display, False);
}

void XDesktop::waitForWindowManager()
{
    // A window manager that follows the EWMH standard keeps this property on the root; without it
    // nobody would answer, and the wait below would last the full minute.
    if (connection->longs (connection->root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty())
        return;

    // A window of this connection's, never shown, asks for the frame it
    // would get: the answer comes once the manager has read the request.
    auto* display = connection->display;
    const auto asking = XCreateSimpleWindow (display, connection->root, 0, 0, 1, 1, 0, 0, 0);
    connection->sendToRoot (asking, "_NET_REQUEST_FRAME_EXTENTS", {});
    XSync (display, False);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);

    // The answer is the property itself, with its four edges. When the time runs out the method
    // returns just as it does after an answer, so the caller cannot tell the two apart.
    while (connection->longs (asking, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() != 4
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    XDestroyWindow (display, asking);
    XSync (display, False);
}
