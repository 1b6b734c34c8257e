// A new top-level window keeps the place and size the program showed it with
// until its first paint: the framework may meanwhile take the bounds the
// window was made with for its own (while a window manager frames it) and,
// at the first paint, give the window those.

#include "platform/desktop/WindowPlacement.h"
#include "ui/look/CustomLookAndFeel.h"

#include "support/ShellTestSupport.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <functional>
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

TEST (WindowPlacement, ADialogGoesOverTheMiddleOfTheMainWindowInsideTheArea)
{
    const juce::Rectangle<int> screen (0, 0, 1280, 800);
    const juce::BorderSize<int> titleBar (24, 1, 1, 1);

    const struct
    {
        const char* name;
        juce::Rectangle<int> over, area;
        juce::BorderSize<int> frame;
        juce::Point<int> size;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "centred, frame and all", { 100, 100, 1000, 600 }, screen, titleBar, { 400, 200 }, { 400, 312, 400, 200 } },
        { "no frame", { 0, 0, 1280, 800 }, screen, {}, { 350, 151 }, { 465, 325, 350, 151 } },
        // Over a bar along the top of the screen, the title would be above it.
        { "kept below the area's top", { 0, 24, 1280, 32 }, screen, titleBar, { 400, 200 }, { 440, 24, 400, 200 } },
        { "kept above a panel", { 0, 600, 1280, 200 }, { 0, 0, 1280, 760 }, titleBar, { 400, 200 }, { 440, 559, 400, 200 } },
        { "kept right of the area's left", { -300, 100, 400, 400 }, screen, titleBar, { 400, 200 }, { 1, 212, 400, 200 } },
        { "larger than the area: its title on screen", { 0, 0, 800, 600 }, { 0, 0, 800, 600 }, titleBar, { 900, 700 }, { 1, 24, 900, 700 } },
        { "an area that does not start at the corner", { 0, 0, 1280, 800 }, { 100, 50, 300, 200 }, titleBar, { 200, 100 }, { 199, 149, 200, 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto placed = platform::centreOver (c.over, c.area, c.frame, c.size);
        EXPECT_EQ (placed, c.expected) << placed.toString();
        EXPECT_EQ (placed.getWidth(), c.size.x);
        EXPECT_EQ (placed.getHeight(), c.size.y);
    }
}

namespace
{
/** A big window of the program, as the main window is, at a place of its own
    on a bare server (1280 x 1024). */
std::unique_ptr<juce::Component> makeMainWindow()
{
    auto window = makeWindow ({ 100, 200, 900, 700 });
    window->setVisible (true);
    return window;
}

juce::Point<int> centreOf (const juce::Component& window)
{
    return window.getScreenBounds().getCentre();
}
} // namespace

// Boxes made through the look, associated with a bar along the top of the
// main window (as the menu bar's are) or with nothing, and a box made on its
// own (as the update question is): each goes over the main window's middle
// as it shows, also while a pop-up or another dialog is open.
TEST (WindowPlacementDisplay, EveryBoxShowsOverTheMiddleOfTheMainWindow)
{
    XDesktop desktop;
    if (! desktop.isOpen())
        GTEST_SKIP() << "needs an X display";

    auto main = makeMainWindow();
    juce::Component bar;
    main->addAndMakeVisible (bar);
    bar.setBounds (0, 0, main->getWidth(), 32);

    // A pop-up (a temporary window) larger than the main window is no main
    // window, nor is an open dialog.
    auto popUp = std::make_unique<PlainWindow>();
    popUp->setBounds (0, 0, 1200, 1000);
    popUp->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    popUp->setVisible (true);

    auto dialog = makeWindow ({ 0, 0, 1000, 900 });
    dialog->setVisible (true);
    dialog->enterModalState (false);

    CustomLookAndFeel look;

    const struct
    {
        const char* name;
        std::function<juce::AlertWindow*()> make;
    } cases[] = {
        { "through the look, for the bar", [&]
          { return look.createAlertWindow ("Title", "A message.", "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, &bar); } },
        { "through the look, for nothing", [&]
          { return look.createAlertWindow ("Title", "A message.", "OK", "Cancel", {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr); } },
        { "on its own", []
          {
              auto* box = new juce::AlertWindow ("Title", "A question.", juce::MessageBoxIconType::QuestionIcon);
              box->addButton ("Yes", 1);
              box->addButton ("No", 0);
              platform::placeDialog (*box);
              return box;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<juce::AlertWindow> box (c.make());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (platform::findMainWindow (box.get()), main.get());

        showAndReportElsewhere (*box, { 0, 0, 300, 300 });
        EXPECT_LE (centreOf (*box).getDistanceFrom (centreOf (*main)), 1) << box->getBounds().toString();
        ASSERT_TRUE (paintedOnce (*box));
        desktop.sync();
        EXPECT_TRUE (shelltest::pumpUntil ([&] { return desktop.screenBounds (XDesktop::windowOf (*box)) == box->getBounds(); }))
            << "the box is at " << desktop.screenBounds (XDesktop::windowOf (*box)).toString();
    }

    dialog->exitModalState (0);
}

// A dialog that shows already (the framework's file dialog shows as it is
// launched) is placed at once.
TEST (WindowPlacementDisplay, ADialogShownAlreadyGoesOverTheMainWindowAtOnce)
{
    XDesktop desktop;
    if (! desktop.isOpen())
        GTEST_SKIP() << "needs an X display";

    auto main = makeMainWindow();
    auto dialog = makeWindow ({ 0, 0, 600, 500 });
    dialog->setVisible (true);
    platform::placeDialog (*dialog);

    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (250, 300, 600, 500));
    dialog->setBounds (0, 0, 300, 300);
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (250, 300, 600, 500)) << "kept until painted";
}
