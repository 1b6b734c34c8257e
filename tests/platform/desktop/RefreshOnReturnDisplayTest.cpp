// A window restored after being minimised shows what lies under the pointer
// now: a part that was under the pointer when the window went, and is not
// when it comes back, loses its hover look at once, with no move of the
// pointer, and the window is drawn anew. Real X input and a window manager
// that minimises and restores the window.

#include "platform/desktop/RefreshOnReturn.h"

#include "support/ShellTestSupport.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour restColour{ 0xff203040 };
const juce::Colour hoverColour{ 0xff8090a0 };

/** Lighter while the pointer is over it, as a section box is. */
struct HoverPart final : juce::Component
{
    void mouseEnter (const juce::MouseEvent&) override
    {
        hovered = true;
        repaint();
    }

    void mouseExit (const juce::MouseEvent&) override
    {
        hovered = false;
        repaint();
    }

    void paint (juce::Graphics& g) override { g.fillAll (hovered ? hoverColour : restColour); }

    bool hovered = false;
};

struct Window final : juce::Component
{
    Window()
    {
        addAndMakeVisible (part);
        setOpaque (true);
    }

    void resized() override { part.setBounds (getLocalBounds().reduced (40)); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    HoverPart part;
};

bool showsOnly (const juce::Image& picture, juce::Colour colour)
{
    if (! picture.isValid())
        return false;

    for (int y = 0; y < picture.getHeight(); y += 7)
        for (int x = 0; x < picture.getWidth(); x += 7)
            if (picture.getPixelAt (x, y).getARGB() != colour.getARGB())
                return false;

    return true;
}
} // namespace

TEST (RefreshOnReturnDesktopDisplay, APartUnderThePointerWhenTheWindowWentHasNoHoverLookWhenItComesBack)
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());

    Window window;
    platform::RefreshOnReturn refresh (window.part);
    window.setBounds (100, 120, 400, 300);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);

    const auto id = XDesktop::windowOf (window);
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return desktop.isViewable (id) && desktop.frameExtents (id).getTop() > 0 && desktop.screenBounds (id) == window.getScreenBounds(); }));

    const auto partCentre = window.part.getScreenBounds().getCentre();
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       {
                                           desktop.moveMouse (partCentre);
                                           return window.part.hovered; }));

    desktop.iconify (id);
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return desktop.isIconic (id) && ! desktop.isViewable (id); }));

    // The pointer goes elsewhere while the window is away (to a task bar,
    // say), and stays there as the window comes back.
    desktop.moveMouse ({ 1100, 700 });
    desktop.sync();
    desktop.activate (id);
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return desktop.isViewable (id) && ! desktop.isIconic (id); }));

    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return ! window.part.hovered; }))
        << "the part still takes the pointer for being over it";
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return showsOnly (desktop.capture (window.part.getScreenBounds()), restColour); }))
        << "the screen still shows the part's hover look";

    window.removeFromDesktop();
}
