/*
 * Collects the process ids of windows as they are mapped directly below the root window. The
 * constructor subscribes to the root's events, and from then on maps queue up on the connection
 * until takeShownWindows drains them and looks up each window's process. waitForWindowOf repeats
 * that until the wanted process appears. Both take events out of the same queue, so a map is
 * reported once, to whichever asks first.
 */
#include "XWindowWatch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

struct XWindowWatch::Connection
{
    template <typename Function>
    bool load (Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (dlsym (library, name));
        return function != nullptr;
    }

    /** The window's _NET_WM_PID; 0 when it has none or is gone (the error
        that a gone window raises is ignored). */
    pid_t processOf (Window window)
    {
        // The handler belongs to the whole process, so the previous one is put back before
        // returning.
        const auto previous = setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        pid_t process = 0;

        // A property of another type returns Success with no items, hence the checks. Xlib stores
        // a format 32 item as a long, so it is read as unsigned long.
        if (getWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &remaining, &data) == Success
            && data != nullptr && type == XA_CARDINAL && format == 32 && count == 1)
            process = static_cast<pid_t> (*reinterpret_cast<unsigned long*> (data));

        if (data != nullptr)
            freeData (data);

        // Waits for errors still under way while they are being ignored, before the previous
        // handler takes over again.
        sync (display, False);
        setErrorHandler (previous);
        return process;
    }

    void* library = nullptr;
    Display* display = nullptr;
    Window root = 0;
    Atom pidAtom = 0;

    decltype (&XOpenDisplay) openDisplay = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    decltype (&XDefaultRootWindow) defaultRootWindow = nullptr;
    decltype (&XSelectInput) selectInput = nullptr;
    decltype (&XSync) sync = nullptr;
    decltype (&XPending) pendingEvents = nullptr;
    decltype (&XNextEvent) nextEvent = nullptr;
    decltype (&XInternAtom) internAtom = nullptr;
    decltype (&XGetWindowProperty) getWindowProperty = nullptr;
    decltype (&XFree) freeData = nullptr;
    decltype (&XSetErrorHandler) setErrorHandler = nullptr;
};

XWindowWatch::XWindowWatch()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == '\0')
        return;

    auto watch = std::make_unique<Connection>();
    watch->library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    // The library is tested first, and the first missing symbol ends the chain; connection then
    // stays null and isWatching answers false.
    if (watch->library == nullptr
        || ! watch->load (watch->openDisplay, "XOpenDisplay")
        || ! watch->load (watch->closeDisplay, "XCloseDisplay")
        || ! watch->load (watch->defaultRootWindow, "XDefaultRootWindow")
        || ! watch->load (watch->selectInput, "XSelectInput")
        || ! watch->load (watch->sync, "XSync")
        || ! watch->load (watch->pendingEvents, "XPending")
        || ! watch->load (watch->nextEvent, "XNextEvent")
        || ! watch->load (watch->internAtom, "XInternAtom")
        || ! watch->load (watch->getWindowProperty, "XGetWindowProperty")
        || ! watch->load (watch->freeData, "XFree")
        || ! watch->load (watch->setErrorHandler, "XSetErrorHandler"))
        return;

    watch->display = watch->openDisplay (nullptr);

    if (watch->display == nullptr)
        return;

    watch->root = watch->defaultRootWindow (watch->display);
    watch->pidAtom = watch->internAtom (watch->display, "_NET_WM_PID", False);
    watch->selectInput (watch->display, watch->root, SubstructureNotifyMask);
    // The server has the subscription once this returns, so windows mapped from now on are
    // reported.
    watch->sync (watch->display, False);
    connection = std::move (watch);
}

XWindowWatch::~XWindowWatch()
{
    if (connection != nullptr)
        connection->closeDisplay (connection->display);
}

bool XWindowWatch::isWatching() const noexcept
{
    return connection != nullptr;
}

// Gives one entry for each map since the last call, in order. A window mapped twice appears twice,
// and one without a process id, or gone by now, gives 0.
std::vector<pid_t> XWindowWatch::takeShownWindows()
{
    std::vector<pid_t> shown;

    if (connection == nullptr)
        return shown;

    // A round trip first, so that every map the server has done so far has
    // reached this connection.
    connection->sync (connection->display, False);
    // Windows are gathered first and asked about afterwards: the round trips in processOf can
    // bring in new events, which stay queued for the next call.
    std::vector<Window> windows;

    while (connection->pendingEvents (connection->display) > 0)
    {
        XEvent event;
        connection->nextEvent (connection->display, &event);

        // The event must come from the subscription on the root, so the window is a direct child
        // of it.
        if (event.type == MapNotify && event.xmap.event == connection->root)
            windows.push_back (event.xmap.window);
    }

    for (const auto window : windows)
        shown.push_back (connection->processOf (window));

    return shown;
}

// A map that happened before the call still counts if it has not been taken yet. Maps of other
// processes seen on the way are used up. Without a connection nothing is ever found, and the wait
// lasts the full timeout.
bool XWindowWatch::waitForWindowOf (pid_t process, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        const auto shown = takeShownWindows();

        if (std::find (shown.begin(), shown.end(), process) != shown.end())
            return true;

        // Sets the pace of the looks: a timeout of 500 ms allows about 50 of them, and a window is
        // noticed roughly 10 ms after its map at the latest.
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return false;
}
