// The framework's own X connection and its loaded Xlib functions (it opens
// libX11 at run time), through the headers it offers for this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "WindowPlacement.h"

#include <chrono>
#include <functional>
#include <utility>
#include <thread>

namespace platform
{
namespace
{
using juce::X11Symbols;
using juce::XWindowSystem;
using juce::XWindowSystemUtilities::Atoms;
using juce::XWindowSystemUtilities::GetXProperty;
using juce::XWindowSystemUtilities::ScopedXLock;

/** The 32-bit items of a property of the window; empty without it. */
std::vector<long> longProperty (::Display* display, ::Window window, const char* name, Atom type)
{
    const auto atom = Atoms::getIfExists (display, name);

    if (atom == None)
        return {};

    GetXProperty property (display, window, atom, 0, 1024, false, type);

    if (! property.success || property.actualFormat != 32 || property.data == nullptr)
        return {};

    const auto* items = juce::unalignedPointerCast<const long*> (property.data);
    return { items, items + property.numItems };
}

::Display* framework()
{
    auto* system = XWindowSystem::getInstance();
    return system != nullptr ? system->getDisplay() : nullptr;
}

::Window rootOf (::Display* display)
{
    return X11Symbols::getInstance()->xRootWindow (display, X11Symbols::getInstance()->xDefaultScreen (display));
}

bool windowManagerSupports (::Display* display, const char* name)
{
    const auto atom = Atoms::getIfExists (display, name);
    const auto supported = longProperty (display, rootOf (display), "_NET_SUPPORTED", XA_ATOM);
    return atom != None && std::find (supported.begin(), supported.end(), static_cast<long> (atom)) != supported.end();
}

/** left, right, top, bottom as the window manager writes them. */
std::optional<juce::BorderSize<int>> frameExtentsOf (::Display* display, ::Window window)
{
    const auto values = longProperty (display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);

    if (values.size() != 4)
        return std::nullopt;

    return juce::BorderSize<int> (static_cast<int> (values[2]), static_cast<int> (values[0]),
                                  static_cast<int> (values[3]), static_cast<int> (values[1]));
}
} // namespace

juce::Rectangle<int> mainUserArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* main = displays.getPrimaryDisplay();

    if (main == nullptr)
        return {};

    auto area = main->userArea;

    if (auto* display = framework())
    {
        ScopedXLock lock;
        const auto workArea = longProperty (display, rootOf (display), "_NET_WORKAREA", XA_CARDINAL);

        // The first desktop's: the work area is the same on every desktop
        // of a window manager that has several.
        if (workArea.size() >= 4)
        {
            const juce::Rectangle<int> physical (static_cast<int> (workArea[0]), static_cast<int> (workArea[1]),
                                                 static_cast<int> (workArea[2]), static_cast<int> (workArea[3]));
            const auto inMain = displays.physicalToLogical (physical).getIntersection (main->userArea);

            if (! inMain.isEmpty())
                area = inMain;
        }
    }

    return area;
}

std::optional<juce::BorderSize<int>> windowFrame (juce::ComponentPeer& peer, FrameQuery query)
{
    if (const auto drawn = peer.getFrameSizeIfPresent(); drawn && ! (*drawn).isEmpty())
        return *drawn;

    auto* display = framework();
    const auto window = reinterpret_cast<::Window> (peer.getNativeHandle());

    if (display == nullptr || window == 0)
        return std::nullopt;

    {
        ScopedXLock lock;

        if (const auto known = frameExtentsOf (display, window))
            return known;

        // Without a window manager nothing frames the window.
        if (longProperty (display, rootOf (display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty())
            return juce::BorderSize<int>();

        if (query == FrameQuery::knownOnly || ! windowManagerSupports (display, "_NET_REQUEST_FRAME_EXTENTS"))
            return std::nullopt;

        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = Atoms::getCreating (display, "_NET_REQUEST_FRAME_EXTENTS");
        request.xclient.format = 32;
        X11Symbols::getInstance()->xSendEvent (display, rootOf (display), False,
                                               SubstructureRedirectMask | SubstructureNotifyMask, &request);
        X11Symbols::getInstance()->xFlush (display);
    }

    // The window manager answers as soon as it reads the request; a busy
    // one that has not answered within this time is met after the window
    // shows (the caller places it again then).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (250);

    while (std::chrono::steady_clock::now() < deadline)
    {
        {
            ScopedXLock lock;

            if (const auto answer = frameExtentsOf (display, window))
                return answer;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return std::nullopt;
}

juce::Rectangle<int> placeInArea (juce::Rectangle<int> area, juce::BorderSize<int> frame, juce::Point<int> minimumSize)
{
    const auto width = std::max (minimumSize.x, area.getWidth() - frame.getLeftAndRight());
    const auto height = std::max (minimumSize.y, area.getHeight() - frame.getTopAndBottom());

    const auto outerWidth = width + frame.getLeftAndRight();
    const auto outerHeight = height + frame.getTopAndBottom();

    const auto x = area.getX() + std::max (0, (area.getWidth() - outerWidth) / 2) + frame.getLeft();
    const auto y = area.getY() + std::max (0, (area.getHeight() - outerHeight) / 2) + frame.getTop();
    return { x, y, width, height };
}

namespace
{
/** Watches one window for keepPlacedUntilPainted, and lives as long as it.
    A one-pixel part drawing nothing tells the first paint, and leaves then:
    it goes into a resizable window's content, as such a window wants no
    parts of its own beside its content and frame. */
class PlacementKeeper final : private juce::ComponentListener
{
public:
    explicit PlacementKeeper (juce::Component& windowToKeep)
        : window (windowToKeep)
    {
        watch.onPaint = [this] { firstPainted(); };
        watch.setInterceptsMouseClicks (false, false);
        watch.setAccessible (false);
        watch.setBounds (0, 0, 1, 1);

        auto* content = dynamic_cast<juce::ResizableWindow*> (&window);
        auto& parent = content != nullptr && content->getContentComponent() != nullptr ? *content->getContentComponent() : window;
        parent.addAndMakeVisible (watch);

        if (window.isVisible())
            kept = window.getBounds();

        window.addComponentListener (this);
    }

    ~PlacementKeeper() override
    {
        window.removeComponentListener (this);
    }

private:
    struct PaintWatch final : juce::Component
    {
        void paint (juce::Graphics&) override
        {
            if (onPaint != nullptr)
                std::exchange (onPaint, nullptr)();
        }

        std::function<void()> onPaint;
    };

    void firstPainted()
    {
        painted = true;

        // Not while its parent paints it.
        juce::MessageManager::callAsync ([watched = juce::Component::SafePointer<juce::Component> (&watch)]
                                         {
                                             if (watched != nullptr)
                                                 if (auto* parent = watched->getParentComponent())
                                                     parent->removeChildComponent (watched.getComponent());
                                         });
    }

    void componentVisibilityChanged (juce::Component&) override
    {
        if (window.isVisible() && ! kept.has_value() && ! painted)
            kept = window.getBounds();
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        if (! painted && kept.has_value() && window.getBounds() != *kept)
            window.setBounds (*kept);
    }

    void componentBeingDeleted (juce::Component&) override
    {
        delete this;
    }

    juce::Component& window;
    PaintWatch watch;
    std::optional<juce::Rectangle<int>> kept;
    bool painted = false;
};
} // namespace

void keepPlacedUntilPainted (juce::Component& window)
{
    JUCE_ASSERT_MESSAGE_THREAD
    new PlacementKeeper (window); // deletes itself with the window
}

bool windowManagerTellsFramesAhead()
{
    auto* display = framework();

    if (display == nullptr)
        return false;

    ScopedXLock lock;
    return ! longProperty (display, rootOf (display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()
        && windowManagerSupports (display, "_NET_REQUEST_FRAME_EXTENTS");
}
} // namespace platform

//==============================================================================
namespace platform
{
namespace
{
bool isMenuOrPopUp (juce::Component& window)
{
    const auto* peer = window.getPeer();
    return peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
}

/** Where a span of `length` starting at `start` goes inside the span of the
    area: unmoved where it lies inside, at the area's start where it is
    longer. */
int insideSpan (int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;

    return juce::jlimit (areaStart, areaStart + areaLength - length, start);
}

/** The main window's bounds on the screen with its frame; the area without
    a main window. */
juce::Rectangle<int> mainWindowArea (const juce::Component& besides, juce::Rectangle<int> area)
{
    auto* main = findMainWindow (&besides);

    if (main == nullptr)
        return area;

    auto bounds = main->getScreenBounds();

    if (auto* peer = main->getPeer())
        if (const auto frame = windowFrame (*peer, FrameQuery::knownOnly))
            bounds = frame->addedTo (bounds);

    return bounds;
}

void placeOverMainWindow (juce::Component& dialog)
{
    auto* peer = dialog.getPeer();
    const auto area = mainUserArea();

    if (peer == nullptr || area.isEmpty())
        return;

    const auto frame = windowFrame (*peer, FrameQuery::askAndWait).value_or (juce::BorderSize<int>());
    dialog.setBounds (centreOver (mainWindowArea (dialog, area), area, frame, { dialog.getWidth(), dialog.getHeight() }));
}

/** Places its dialog when it shows, then leaves; goes with the dialog if it
    never shows. */
class PlaceWhenShown final : private juce::ComponentListener
{
public:
    explicit PlaceWhenShown (juce::Component& dialogToPlace)
        : dialog (dialogToPlace)
    {
        dialog.addComponentListener (this);
    }

    ~PlaceWhenShown() override
    {
        dialog.removeComponentListener (this);
    }

private:
    void componentVisibilityChanged (juce::Component&) override
    {
        if (! dialog.isVisible())
            return;

        // Before the window is mapped: the framework tells its listeners
        // before it shows the window itself.
        placeOverMainWindow (dialog);
        keepPlacedUntilPainted (dialog);
        delete this;
    }

    void componentBeingDeleted (juce::Component&) override
    {
        delete this;
    }

    juce::Component& dialog;
};
} // namespace

juce::Component* findMainWindow (const juce::Component* besides)
{
    juce::Component* found = nullptr;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);

        if (window == besides || ! window->isShowing() || window->isCurrentlyModal (false) || isMenuOrPopUp (*window))
            continue;

        if (found == nullptr || window->getWidth() * window->getHeight() > found->getWidth() * found->getHeight())
            found = window;
    }

    return found;
}

juce::Rectangle<int> centreOver (juce::Rectangle<int> over, juce::Rectangle<int> area,
                                 juce::BorderSize<int> frame, juce::Point<int> size)
{
    const auto outer = frame.addedTo (juce::Rectangle<int> (size.x, size.y)).withCentre (over.getCentre());
    const auto x = insideSpan (outer.getX(), outer.getWidth(), area.getX(), area.getWidth());
    const auto y = insideSpan (outer.getY(), outer.getHeight(), area.getY(), area.getHeight());
    return frame.subtractedFrom (outer.withPosition (x, y));
}

void placeDialog (juce::Component& dialog)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! dialog.isVisible())
    {
        new PlaceWhenShown (dialog); // deletes itself
        return;
    }

    placeOverMainWindow (dialog);
    keepPlacedUntilPainted (dialog);
}
} // namespace platform
