#include "XStartWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>

struct XStartWatch::Connection
{
    template <typename Function>
    static bool load (void* library, Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (dlsym (library, name));
        return function != nullptr;
    }

    bool loadAll()
    {
        x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        damage = dlopen ("libXdamage.so.1", RTLD_NOW | RTLD_GLOBAL);

        return x11 != nullptr && damage != nullptr
            && load (x11, openDisplay, "XOpenDisplay")
            && load (x11, closeDisplay, "XCloseDisplay")
            && load (x11, defaultRootWindow, "XDefaultRootWindow")
            && load (x11, connectionNumber, "XConnectionNumber")
            && load (x11, selectInput, "XSelectInput")
            && load (x11, sync, "XSync")
            && load (x11, pendingEvents, "XPending")
            && load (x11, nextEvent, "XNextEvent")
            && load (x11, internAtom, "XInternAtom")
            && load (x11, getWindowProperty, "XGetWindowProperty")
            && load (x11, getClassHint, "XGetClassHint")
            && load (x11, getWindowAttributes, "XGetWindowAttributes")
            && load (x11, freeData, "XFree")
            && load (x11, setErrorHandler, "XSetErrorHandler")
            && load (damage, damageQueryExtension, "XDamageQueryExtension")
            && load (damage, damageCreate, "XDamageCreate")
            && load (damage, damageDestroy, "XDamageDestroy");
    }

    /** Runs the queries of a window that may be gone already: the error it
        then raises is ignored. */
    template <typename Queries>
    void ignoringErrors (Queries&& queries)
    {
        const auto previous = setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        queries();
        sync (display, False);
        setErrorHandler (previous);
    }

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

                                if (hint.res_name != nullptr)
                                    freeData (hint.res_name);

                                if (hint.res_class != nullptr)
                                    freeData (hint.res_class);
                            }
                        });

        return result;
    }

    /** The window's area on the root window; empty when it is gone. */
    XRectangle areaOf (::Window window)
    {
        XRectangle area {};

        ignoringErrors ([&]
                        {
                            XWindowAttributes attributes {};

                            if (getWindowAttributes (display, window, &attributes) != 0)
                                area = { static_cast<short> (attributes.x), static_cast<short> (attributes.y),
                                         static_cast<unsigned short> (attributes.width),
                                         static_cast<unsigned short> (attributes.height) };
                        });

        return area;
    }

    /** Waits until events are there to read; false once the deadline has
        passed without any. */
    bool waitForEvents (Clock::time_point deadline)
    {
        while (pendingEvents (display) == 0)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();

            if (left <= 0)
                return false;

            pollfd descriptor { connectionNumber (display), POLLIN, 0 };
            ::poll (&descriptor, 1, static_cast<int> (std::min<long long> (left + 1, 100)));
        }

        return true;
    }

    void* x11 = nullptr;
    void* damage = nullptr;
    Display* display = nullptr;
    ::Window root = 0;
    Atom pidAtom = 0;
    Damage rootDamage = 0;
    int damageEventBase = 0;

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
    decltype (&XFree) freeData = nullptr;
    decltype (&XSetErrorHandler) setErrorHandler = nullptr;
    decltype (&XDamageQueryExtension) damageQueryExtension = nullptr;
    decltype (&XDamageCreate) damageCreate = nullptr;
    decltype (&XDamageDestroy) damageDestroy = nullptr;
};

namespace
{
bool intersect (const XRectangle& a, const XRectangle& b)
{
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0
        && a.x < b.x + b.width && b.x < a.x + a.width
        && a.y < b.y + b.height && b.y < a.y + a.height;
}

double millisecondsSince (XStartWatch::Clock::time_point started)
{
    return std::chrono::duration<double, std::milli> (XStartWatch::Clock::now() - started).count();
}
} // namespace

XStartWatch::XStartWatch()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == '\0')
        return;

    auto watch = std::make_unique<Connection>();

    if (! watch->loadAll())
        return;

    watch->display = watch->openDisplay (nullptr);

    if (watch->display == nullptr)
        return;

    int errorBase = 0;

    if (! watch->damageQueryExtension (watch->display, &watch->damageEventBase, &errorBase))
    {
        watch->closeDisplay (watch->display);
        return;
    }

    watch->root = watch->defaultRootWindow (watch->display);
    watch->pidAtom = watch->internAtom (watch->display, "_NET_WM_PID", False);
    watch->selectInput (watch->display, watch->root, SubstructureNotifyMask);
    watch->rootDamage = watch->damageCreate (watch->display, watch->root, XDamageReportRawRectangles);
    watch->sync (watch->display, False);
    connection = std::move (watch);
}

XStartWatch::~XStartWatch()
{
    if (connection == nullptr)
        return;

    connection->damageDestroy (connection->display, connection->rootDamage);
    connection->closeDisplay (connection->display);
}

bool XStartWatch::isWatching() const noexcept
{
    return connection != nullptr;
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

XStartWatch::Times XStartWatch::waitForFirstPaint (Clock::time_point started, const Match& match, int timeoutMs)
{
    Times times;

    if (connection == nullptr)
        return times;

    auto& x = *connection;
    const auto deadline = started + std::chrono::milliseconds (timeoutMs);
    XRectangle area {};

    while (x.waitForEvents (deadline))
    {
        while (x.pendingEvents (x.display) > 0)
        {
            XEvent event;
            x.nextEvent (x.display, &event);

            if (event.type == MapNotify && event.xmap.event == x.root && times.window == 0)
            {
                const auto mappedMs = millisecondsSince (started);

                if (match (x.describe (event.xmap.window)))
                {
                    times.window = event.xmap.window;
                    times.mappedMs = mappedMs;
                    area = x.areaOf (event.xmap.window);
                }
            }
            else if (event.type == ConfigureNotify && times.window != 0 && event.xconfigure.window == times.window)
            {
                area = { static_cast<short> (event.xconfigure.x), static_cast<short> (event.xconfigure.y),
                         static_cast<unsigned short> (event.xconfigure.width),
                         static_cast<unsigned short> (event.xconfigure.height) };
            }
            else if (event.type == x.damageEventBase + XDamageNotify && times.window != 0)
            {
                const auto& drawn = reinterpret_cast<const XDamageNotifyEvent&> (event);

                if (intersect (drawn.area, area))
                {
                    times.paintedMs = millisecondsSince (started);
                    return times;
                }
            }
        }
    }

    return times;
}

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
