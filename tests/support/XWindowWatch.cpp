#include "XWindowWatch.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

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

    void* library = nullptr;
    Display* display = nullptr;
    Window root = 0;

    decltype (&XOpenDisplay) openDisplay = nullptr;
    decltype (&XCloseDisplay) closeDisplay = nullptr;
    decltype (&XDefaultRootWindow) defaultRootWindow = nullptr;
    decltype (&XSelectInput) selectInput = nullptr;
    decltype (&XSync) sync = nullptr;
    decltype (&XPending) pendingEvents = nullptr;
    decltype (&XNextEvent) nextEvent = nullptr;
};

XWindowWatch::XWindowWatch()
{
    const auto* name = std::getenv ("DISPLAY");

    if (name == nullptr || *name == '\0')
        return;

    auto watch = std::make_unique<Connection>();
    watch->library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (watch->library == nullptr
        || ! watch->load (watch->openDisplay, "XOpenDisplay")
        || ! watch->load (watch->closeDisplay, "XCloseDisplay")
        || ! watch->load (watch->defaultRootWindow, "XDefaultRootWindow")
        || ! watch->load (watch->selectInput, "XSelectInput")
        || ! watch->load (watch->sync, "XSync")
        || ! watch->load (watch->pendingEvents, "XPending")
        || ! watch->load (watch->nextEvent, "XNextEvent"))
        return;

    watch->display = watch->openDisplay (nullptr);

    if (watch->display == nullptr)
        return;

    watch->root = watch->defaultRootWindow (watch->display);
    watch->selectInput (watch->display, watch->root, SubstructureNotifyMask);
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

int XWindowWatch::takeShownWindows()
{
    if (connection == nullptr)
        return 0;

    // A round trip first, so that every map the server has done so far has
    // reached this connection.
    connection->sync (connection->display, False);

    while (connection->pendingEvents (connection->display) > 0)
    {
        XEvent event;
        connection->nextEvent (connection->display, &event);

        if (event.type == MapNotify && event.xmap.event == connection->root)
            ++pending;
    }

    const auto shown = pending;
    pending = 0;
    return shown;
}

bool XWindowWatch::waitForShownWindow (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        if (takeShownWindows() > 0)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return false;
}
