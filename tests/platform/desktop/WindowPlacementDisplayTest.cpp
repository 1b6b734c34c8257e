// A new top-level window keeps the place and size the program showed it with
// until its first paint: the framework may meanwhile take the bounds the
// window was made with for its own (while a window manager frames it) and,
// at the first paint, give the window those.

#include "platform/desktop/WindowPlacement.h"
#include "ui/look/CustomLookAndFeel.h"

#include "support/ShellTestSupport.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** Paints nothing, and tells that it was painted. */
struct PaintProbe final : juce::Component
{
    void paint (juce::Graphics&) override { painted = true; }
    bool painted = false;
};

struct PlainWindow final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

/** A top-level window made as the framework makes its dialogs: on the
    desktop at the screen's corner, then moved to its place. */
std::unique_ptr<juce::Component> makeWindow (juce::Rectangle<int> place)
{
    auto window = std::make_unique<PlainWindow>();
    window->setOpaque (true);
    window->setSize (place.getWidth(), place.getHeight());
    window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window->setBounds (place);
    return window;
}

/** Shows the window, and in the same message changes its bounds as the
    framework's stale report of its first place and size does. */
void showAndReportElsewhere (juce::Component& window, juce::Rectangle<int> elsewhere)
{
    window.setVisible (true);
    window.setBounds (elsewhere);
}

bool paintedOnce (juce::Component& window)
{
    PaintProbe probe;
    probe.setInterceptsMouseClicks (false, false);
    window.addAndMakeVisible (probe);
    probe.setBounds (window.getLocalBounds());
    window.repaint();
    const auto painted = shelltest::pumpUntil ([&] { return probe.painted; });
    window.removeChildComponent (&probe);
    return painted;
}
} // namespace

TEST (WindowPlacementDisplay, KeepsANewWindowWhereAndAsLargeAsItWasShownUntilItsFirstPaintOnly)
{
    XDesktop desktop;
    if (! desktop.isOpen())
        GTEST_SKIP() << "needs an X display";

    const juce::Rectangle<int> place { 400, 300, 320, 240 };

    auto window = makeWindow (place);
    platform::keepPlacedUntilPainted (*window);
    showAndReportElsewhere (*window, { 0, 0, 300, 300 });
    EXPECT_EQ (window->getBounds(), place) << "a move before the first paint is taken back";
    window->setSize (300, 300);
    EXPECT_EQ (window->getBounds(), place) << "so is a resize";

    ASSERT_TRUE (paintedOnce (*window));
    desktop.sync();
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return desktop.screenBounds (XDesktop::windowOf (*window)) == place; }))
        << "the window is at " << desktop.screenBounds (XDesktop::windowOf (*window)).toString();

    // Seen once, the window goes where it is moved, and takes the size it
    // is given (by the user, or the window manager).
    const juce::Rectangle<int> moved { 50, 60, 300, 200 };
    window->setBounds (moved);
    EXPECT_EQ (window->getBounds(), moved);
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return desktop.screenBounds (XDesktop::windowOf (*window)) == moved; }));

    // Moved before it shows, a window is kept where it is shown.
    auto later = makeWindow (place);
    platform::keepPlacedUntilPainted (*later);
    later->setTopLeftPosition (200, 100);
    showAndReportElsewhere (*later, { 0, 0, 300, 300 });
    EXPECT_EQ (later->getBounds(), place.withPosition (200, 100));

    // The watch ends with its window, painted or not.
    later.reset();
    window.reset();
}

TEST (WindowPlacementDisplay, TheLooksMessageBoxesAreKeptWhereTheyAreCentred)
{
    XDesktop desktop;
    if (! desktop.isOpen())
        GTEST_SKIP() << "needs an X display";

    CustomLookAndFeel look;
    std::unique_ptr<juce::AlertWindow> box (look.createAlertWindow ("Title", "A message.", "OK", {}, {},
                                                                     juce::MessageBoxIconType::WarningIcon, 1, nullptr));
    ASSERT_NE (box, nullptr);
    const auto centred = box->getBounds();

    showAndReportElsewhere (*box, { 0, 0, 300, 300 });
    EXPECT_EQ (box->getBounds(), centred);
    EXPECT_TRUE (paintedOnce (*box));
}
