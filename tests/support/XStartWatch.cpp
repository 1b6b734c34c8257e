/*
 * Listens on its own X connection to what happens to the root window's children and turns that
 * into the time a program's window took to map and to show its page. The constructor loads the X
 * functions and subscribes to the events; when that does not succeed, connection stays null and
 * the public methods answer empty or false. To time a start, call forgetEarlierEvents, launch the
 * program, then call waitForWindow, which by turns drains events, reads probe pixels and sleeps in
 * waitForEvents. The waiting methods share one event queue, so an event that one of them takes is
 * gone for the others.
 */
#include "XStartWatch.h"

#include "SignInPagePixels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The display together with the functions looked up for it. Once the constructor has stored it,
// the display is open and every libX11 pointer is set; the damage pointers may still be null,
// which rootDamage tells.
struct XStartWatch::Connection
{
    template <typename Function>
    bool load (Function& function, const char* name)
    {
        // The target's type comes from the member passed in, so each pointer gets the signature
        // that the Xlib headers declare.
        function = reinterpret_cast<Function> (dlsym (x11, name));
        return function != nullptr;
    }

    /** The DAMAGE extension tells when anything is drawn on the screen:
        the probes are read then (and now and then in case). Optional. */
    bool loadDamage()
    {
        damage = dlopen ("libXdamage.so.1", RTLD_NOW | RTLD_GLOBAL);

        if (damage == nullptr)
            return false;

        damageQueryExtension = reinterpret_cast<decltype (damageQueryExtension)> (dlsym (damage, "XDamageQueryExtension"));
        damageCreate = reinterpret_cast<decltype (damageCreate)> (dlsym (damage, "XDamageCreate"));
        damageDestroy = reinterpret_cast<decltype (damageDestroy)> (dlsym (damage, "XDamageDestroy"));
        int errorBase = 0;

        // The query also stores damageEventBase, which waitForWindow needs to recognise the
        // extension's events, since their numbers are assigned by the server.
        if (damageQueryExtension == nullptr || damageCreate == nullptr || damageDestroy == nullptr
            || ! damageQueryExtension (display, &damageEventBase, &errorBase))
            return false;

        // Raw rectangles bring an event for each drawing without the damage having to be
        // subtracted first, so nothing needs to be acknowledged between events.
        rootDamage = damageCreate (display, root, XDamageReportRawRectangles);
        return rootDamage != 0;
    }

    bool loadAll()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

        // The chain stops at the first symbol that is missing, and the constructor then drops the
        // whole connection.
        return x11 != nullptr
            && load (openDisplay, "XOpenDisplay")
            && load (closeDisplay, "XCloseDisplay")
            && load (defaultRootWindow, "XDefaultRootWindow")
            && load (connectionNumber, "XConnectionNumber")
            && load (selectInput, "XSelectInput")
            && load (sync, "XSync")
            && load (pendingEvents, "XPending")
            && load (nextEvent, "XNextEvent")
            && load (internAtom, "XInternAtom")
            && load (getWindowProperty, "XGetWindowProperty")
            && load (getClassHint, "XGetClassHint")
            && load (getWindowAttributes, "XGetWindowAttributes")
            && load (getImage, "XGetImage")
            && load (freeData, "XFree")
            && load (setErrorHandler, "XSetErrorHandler");
    }

    /** Runs the queries of a window that may be gone already: the error it
        then raises is ignored. */
    template <typename Queries>
    void ignoringErrors (Queries&& queries)
    {
        // Xlib's default handler ends the process on an error such as BadWindow. The handler is
        // one setting for the whole process, so it is replaced just for the length of these
        // queries.
        const auto previous = setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        queries();
        // Errors arrive asynchronously. This round trip brings in those still under way while the
        // ignoring handler is in place; without it they could reach the previous one.
        sync (display, False);
        setErrorHandler (previous);
    }

    // Asks for the process id and the class in one go. Whatever the window lacks, or cannot answer
    // because it is gone, keeps its default: process 0 and an empty class.
    XStartWatch::Window describe (::Window window)
    {
        XStartWatch::Window result;
        result.id = window;

        ignoringErrors ([&]
                        {
                            Atom type = 0;
                            int format = 0;
                            unsigned long count = 0, remaining = 0;
                            unsigned char* data = nullptr;

                            // One 32-bit item is asked for. Type, format and count are checked
                            // before the data is read, since a property of another type still
                            // returns Success but with no items.
                            if (getWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                                   &count, &remaining, &data) == Success
                                && data != nullptr && type == XA_CARDINAL && format == 32 && count == 1)
                                result.process = static_cast<pid_t> (*reinterpret_cast<unsigned long*> (data));

                            if (data != nullptr)
                                freeData (data);

                            XClassHint hint {};

                            if (getClassHint (display, window, &hint) != 0)
                            {
                                if (hint.res_class != nullptr)
                                    result.windowClass = hint.res_class;

                                // Both strings of the hint belong to the caller and are freed
                                // separately, the name too although it is not used.
                                if (hint.res_name != nullptr)
                                    freeData (hint.res_name);

                                if (hint.res_class != nullptr)
                                    freeData (hint.res_class);
                            }
                        });

        return result;
    }

    /** The window's area on the root window, and whether it is mapped;
        empty when it is gone. */
    std::pair<juce::Rectangle<int>, bool> stateOf (::Window window)
    {
        juce::Rectangle<int> area;
        bool mapped = false;

        ignoringErrors ([&]
                        {
                            XWindowAttributes attributes {};

                            if (getWindowAttributes (display, window, &attributes) != 0)
                            {
                                area = { attributes.x, attributes.y, attributes.width, attributes.height };
                                // A window that is mapped below an unmapped ancestor
                                // (IsUnviewable) counts as mapped too.
                                mapped = attributes.map_state != IsUnmapped;
                            }
                        });

        return { area, mapped };
    }

    /** The screen's pixels in the area, as the root window holds them. */
    juce::Image read (juce::Rectangle<int> area)
    {
        juce::Image image;
        // The server refuses an area that reaches outside the screen with an error, and the result
        // is then null. Callers get an invalid image, which pixelAt tests for.
        auto* got = getImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                              (unsigned) area.getHeight(), AllPlanes, ZPixmap);

        if (got == nullptr)
            return image;

        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        // Scales one colour channel to 0..255 whatever its width. With mask 0xf800 the shift is 11
        // and the maximum 31, so a channel value of 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
        const auto channel = [] (unsigned long pixel, unsigned long mask)
        {
            // An empty mask has no lowest set bit to count to, and its maximum of 0 would be
            // divided by.
            if (mask == 0)
                return (juce::uint8) 0;

            const auto shift = __builtin_ctzl (mask);
            const auto maximum = mask >> shift;
            return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
        };

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // XGetPixel and XDestroyImage are macros that call through pointers held in the
                // image itself, which is why neither is among the loaded functions.
                const auto pixel = XGetPixel (got, x, y);
                image.setPixelAt (x, y, juce::Colour (channel (pixel, got->red_mask), channel (pixel, got->green_mask),
                                                      channel (pixel, got->blue_mask)));
            }

        XDestroyImage (got);
        return image;
    }

    // Reads a single point of the screen in root coordinates. A point that cannot be read gives
    // the default transparent black, which differs from a black pixel on the screen, as that one
    // is opaque.
    juce::Colour pixelAt (juce::Point<int> position)
    {
        juce::Colour colour;
        ignoringErrors ([&]
                        {
                            const auto one = read ({ position.x, position.y, 1, 1 });

                            if (one.isValid())
                                colour = one.getPixelAt (0, 0);
                        });
        return colour;
    }

    /** Waits until events are there to read or the time comes; false once
        the deadline has passed without any. */
    bool waitForEvents (Clock::time_point until)
    {
        // XPending also flushes requests and reads what has arrived on the socket. It has to come
        // before the poll: events already in Xlib's queue would not make the descriptor readable.
        while (pendingEvents (display) == 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds> (until - Clock::now()).count();

            if (left <= 0)
                return false;

            pollfd descriptor { connectionNumber (display), POLLIN, 0 };
            ::poll (&descriptor, 1, static_cast<int> (std::min<long long> ((left + 999) / 1000, 100)));
        }

        return true;
    }

    // The library handles are kept open for the life of the process, as the function pointers
    // below lead into them.
    void* x11 = nullptr;
    void* damage = nullptr;
    Display* display = nullptr;
    ::Window root = 0;
    Atom pidAtom = 0;
    // Zero means that drawing is not reported; waitForWindow then looks more often and the
    // destructor has nothing to destroy.
    Damage rootDamage = 0;
    int damageEventBase = 0;

    decltype (&XDamageQueryExtension) damageQueryExtension = nullptr;
    decltype (&XDamageCreate) damageCreate = nullptr;
    decltype (&XDamageDestroy) damageDestroy = nullptr;

    // decltype takes the signatures from the headers without using the functions, so the program
    // needs no link to libX11.
    decltype (&XOpenDisplay) openDisplay = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    decltype (&XDefaultRootWindow) defaultRootWindow = nullptr;
    decltype (&XConnectionNumber) connectionNumber = nullptr;
    decltype (&XSelectInput) selectInput = nullptr;
    decltype (&XSync) sync = nullptr;
    decltype (&XPending) pendingEvents = nullptr;
    decltype (&XNextEvent) nextEvent = nullptr;
    decltype (&XInternAtom) internAtom = nullptr;
    decltype (&XGetWindowProperty) getWindowProperty = nullptr;
    decltype (&XGetClassHint) getClassHint = nullptr;
    decltype (&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype (&XGetImage) getImage = nullptr;
    decltype (&XFree) freeData = nullptr;
    decltype (&XSetErrorHandler) setErrorHandler = nullptr;
};

namespace
{
double millisecondsSince (XStartWatch::Clock::time_point started)
{
    return std::chrono::duration<double, std::milli> (XStartWatch::Clock::now() - started).count();
}

std::string hex (unsigned long window)
{
    char text[32];
    std::snprintf (text, sizeof (text), "0x%lx", window);
    return text;
}

std::string describe (const XStartWatch::Window& window, juce::Rectangle<int> area)
{
    return hex (window.id) + " (process " + std::to_string (window.process) + ", class \"" + window.windowClass
         + "\", " + area.toString().toStdString() + ")";
}
} // namespace

XStartWatch::XStartWatch()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == '\0')
        return;

    // Built up in a local pointer: each early return below discards it, and connection stays null.
    auto watch = std::make_unique<Connection>();

    if (! watch->loadAll())
        return;

    watch->display = watch->openDisplay (nullptr);

    if (watch->display == nullptr)
        return;

    watch->root = watch->defaultRootWindow (watch->display);
    watch->pidAtom = watch->internAtom (watch->display, "_NET_WM_PID", False);
    // Asks for events about the root's direct children. Windows nested deeper do not report here.
    watch->selectInput (watch->display, watch->root, SubstructureNotifyMask);
    // The result is not needed, since rootDamage records whether it worked.
    watch->loadDamage();
    // Makes sure the server has the subscription before the constructor returns, so a program
    // started right after it cannot map a window unnoticed.
    watch->sync (watch->display, False);
    connection = std::move (watch);
}

XStartWatch::~XStartWatch()
{
    if (connection == nullptr)
        return;

    // Needs the display, so it comes before the connection is closed.
    if (connection->rootDamage != 0)
        connection->damageDestroy (connection->display, connection->rootDamage);

    connection->closeDisplay (connection->display);
}

bool XStartWatch::isWatching() const noexcept
{
    return connection != nullptr;
}

bool XStartWatch::hasWindowManager()
{
    if (connection == nullptr)
        return false;

    auto& x = *connection;
    // With True the atom is looked up but not created. None means that no client has ever named it
    // on this server, so no window manager can have set the property.
    const auto check = x.internAtom (x.display, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;

    if (check != None)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        found = x.getWindowProperty (x.display, x.root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                     &remaining, &data) == Success
             && count == 1;

        if (data != nullptr)
            x.freeData (data);
    }

    return found;
}

void XStartWatch::forgetEarlierEvents()
{
    if (connection == nullptr)
        return;

    // A round trip first, so that everything the server did so far has
    // reached this connection.
    connection->sync (connection->display, False);

    while (connection->pendingEvents (connection->display) > 0)
    {
        XEvent event;
        connection->nextEvent (connection->display, &event);
    }
}

// Runs until the page shows, a problem turns up or the deadline passes. The deadline counts from
// started: with a timeout of 5000 ms and a start 300 ms ago, 4700 ms are left. A null pageFor ends
// the wait at the first matching map.
XStartWatch::Times XStartWatch::waitForWindow (const std::string& title, Clock::time_point started, const Match& match,
                                               const PageFor& pageFor, int timeoutMs)
{
    Times times;

    if (connection == nullptr)
        return times;

    auto& x = *connection;
    const auto deadline = started + std::chrono::milliseconds (timeoutMs);
    const SignInPagePixels* page = nullptr;
    // No count can equal -1, so the first look at a page is logged even when it finds 0 points.
    int probesShown = -1;
    auto nextLook = Clock::now();

    const auto note = [&] (const std::string& what)
    {
        char at[32];
        std::snprintf (at, sizeof (at), "%9.1f ms  ", millisecondsSince (started));
        log.push_back (at + what);
    };

    // Picks the page for the current size and starts the count afresh. It runs on the map and on
    // each change of size, because the probe points depend on the size.
    const auto followSize = [&]
    {
        if (pageFor == nullptr)
            return;

        page = pageFor ({ times.bounds.getWidth(), times.bounds.getHeight() });
        probesShown = -1;

        // A window far too small for the page has too few points to tell
        // it: nothing is looked for until it grows.
        if (page != nullptr && ! page->hasAllProbes())
        {
            note ("the page has too few plain points to look for at " + times.bounds.toString().toStdString());
            page = nullptr;
        }
    };

    log.push_back (title);

    while (Clock::now() < deadline && times.problem.empty())
    {
        // The queue is emptied before any pixel is read, so that the look below uses the window's
        // latest position and size.
        while (x.pendingEvents (x.display) > 0 && times.problem.empty())
        {
            XEvent event;
            x.nextEvent (x.display, &event);

            if (event.type == CreateNotify && event.xcreatewindow.parent == x.root)
            {
                const auto& made = event.xcreatewindow;
                note ("made " + describe (x.describe (made.window), { made.x, made.y, made.width, made.height }));
            }
            else if (event.type == MapNotify && event.xmap.event == x.root)
            {
                // Asked again on the map, as the process id and the class may have been set after
                // the window was made.
                const auto window = x.describe (event.xmap.window);
                const auto area = x.stateOf (event.xmap.window).first;
                note ("mapped " + describe (window, area));

                // Windows of other programs are logged and otherwise left alone.
                if (! match (window))
                    continue;

                if (times.window == 0)
                {
                    times.window = window.id;
                    times.mappedMs = millisecondsSince (started);
                    times.bounds = area;
                    if (pageFor == nullptr)
                        return times;

                    followSize();
                }
                else
                {
                    times.problem = "another window of the program, " + hex (window.id) + ", mapped before "
                                  + hex (times.window) + " showed the page";
                }
            }
            else if (event.type == ConfigureNotify && event.xconfigure.event == x.root)
            {
                const auto& moved = event.xconfigure;
                const juce::Rectangle<int> area { moved.x, moved.y, moved.width, moved.height };
                note ("configured " + hex (moved.window) + " to " + area.toString().toStdString());

                // Before a match times.window is 0, so no event fits it. A mere move from (0, 0)
                // to (10, 10) updates the bounds, which shifts where the probes are read, but
                // keeps the page.
                if (moved.window == times.window && area != times.bounds)
                {
                    const auto resized = area.getWidth() != times.bounds.getWidth() || area.getHeight() != times.bounds.getHeight();
                    times.bounds = area;

                    if (resized)
                        followSize();
                }
            }
            else if (x.rootDamage != 0 && event.type == x.damageEventBase + XDamageNotify)
            {
                // Something was drawn where the window lies: a look now.
                const auto& drawn = reinterpret_cast<const XDamageNotifyEvent&> (event).area;

                // Drawing just moves the next look forward. Several reports in one batch therefore
                // lead to a single look once the queue is empty.
                if (page != nullptr && times.bounds.intersects (juce::Rectangle<int> (drawn.x, drawn.y, drawn.width, drawn.height)))
                    nextLook = Clock::now();
            }
            else if ((event.type == UnmapNotify && event.xunmap.event == x.root)
                     || (event.type == DestroyNotify && event.xdestroywindow.event == x.root))
            {
                // Both events name the window in a member of their own, so the type decides which
                // one is read.
                const auto window = event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
                note ((event.type == UnmapNotify ? "unmapped " : "destroyed ") + hex (window));

                if (window == times.window)
                    times.problem = "the program's first window, " + hex (window)
                                  + ", went away again before it showed the page: another window follows it";
            }
        }

        if (page != nullptr && times.problem.empty() && Clock::now() >= nextLook)
        {
            // Probe positions count from the window's corner, while pixelAt wants them on the root
            // window.
            const auto origin = times.bounds.getPosition();
            // Each position asked for costs an image request and a sync, so a look takes longer
            // the more points are read.
            const auto shown = page->countShown ([&] (juce::Point<int> position) { return x.pixelAt (origin + position); });

            // Logged on a change only, which keeps repeated looks from flooding the log.
            if (shown != probesShown)
            {
                note (std::to_string (shown) + " of " + std::to_string (page->getProbes().size())
                      + " probe points show the page");
                probesShown = shown;
            }

            if (shown == (int) page->getProbes().size())
            {
                times.shownMs = millisecondsSince (started);
                return times;
            }

            // With the drawing reported, a look now and then in case; else
            // every 2 ms.
            nextLook = Clock::now() + std::chrono::milliseconds (x.rootDamage != 0 ? 20 : 2);
        }

        // The result is not needed: the loop tests the time and the queue itself. Without a page
        // there is nothing to look at, so just an event or the deadline ends the sleep.
        x.waitForEvents (page != nullptr ? std::min (nextLook, deadline) : deadline);
    }

    // A timeout leaves problem empty. The caller tells it by the unset shownMs, or by the unset
    // mappedMs when no window matched.
    if (! times.problem.empty())
        note ("failed: " + times.problem);
    else
        note ("gave up waiting");

    return times;
}

bool XStartWatch::isMapped (unsigned long window)
{
    return connection != nullptr && connection->stateOf (window).second;
}

// Notices a destruction still in the queue or yet to come, not one that an earlier wait has
// already taken out. Other events read on the way are dropped.
bool XStartWatch::waitUntilGone (unsigned long window, int timeoutMs)
{
    if (connection == nullptr)
        return false;

    auto& x = *connection;
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    while (x.waitForEvents (deadline))
    {
        while (x.pendingEvents (x.display) > 0)
        {
            XEvent event;
            x.nextEvent (x.display, &event);

            if (event.type == DestroyNotify && event.xdestroywindow.window == window)
                return true;
        }
    }

    return false;
}

// The root window's own geometry gives the area, so the image covers the whole screen.
juce::Image XStartWatch::captureScreen()
{
    if (connection == nullptr)
        return {};

    auto& x = *connection;
    return x.read (x.stateOf (x.root).first);
}
