// The desktops of the display tests themselves: the window manager and the
// compositor run as asked, and the test's input reaches a window through
// the X server.

#include "support/BareXServer.h"
#include "support/ShellTestSupport.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

namespace
{
/** A native window holding one text field, which gets the keyboard focus
    whenever the system gives it to the window. */
struct FieldWindow final : juce::DocumentWindow
{
    FieldWindow()
        : DocumentWindow ("Field", juce::Colours::black, allButtons)
    {
        setUsingNativeTitleBar (true);
        field.setSize (300, 40);
        setContentNonOwned (&field, true);
        setTopLeftPosition (100, 100);
        setVisible (true);
        toFront (true);
    }

    ~FieldWindow() override
    {
        clearContentComponent();
    }

    void closeButtonPressed() override {}

    void focusGained (FocusChangeType) override
    {
        field.grabKeyboardFocus();
    }

    juce::TextEditor field;
};

void expectDesktop (const DesktopKind& expected)
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
    const auto& kind = TestDesktop::current();
    EXPECT_EQ (kind.windowManager, expected.windowManager);
    EXPECT_EQ (kind.compositor, expected.compositor);
    EXPECT_EQ (kind.screenWidth, expected.screenWidth);
    EXPECT_EQ (kind.screenHeight, expected.screenHeight);
}

/** Types through the server into the window and takes its focus away and
    back as a window manager's user does. */
void typeMinimiseAndRestore (XDesktop& desktop)
{
    FieldWindow window;
    const auto id = XDesktop::windowOf (window);
    ASSERT_NE (id, 0u);

    ASSERT_TRUE (shelltest::pumpUntil ([&] { return window.isActiveWindow(); }, 60000)) << "the window never became active";

    desktop.type ("abc");
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return window.field.getText() == "abc"; }, 60000)) << window.field.getText();

    desktop.iconify (id);
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return desktop.isIconic (id) && ! window.isActiveWindow(); }, 60000));

    desktop.activate (id);
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return ! desktop.isIconic (id) && window.isActiveWindow(); }, 60000));
}
} // namespace

TEST (TestWorldDesktopDisplay, OpenboxManagesTheScreenAndPassesOnRealInput)
{
    ASSERT_TRUE (prepareBareXServer());
    expectDesktop ({ 1280, 800, true, false });

    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());
    EXPECT_EQ (desktop.workArea(), juce::Rectangle<int> (0, 0, 1280, 800));
    EXPECT_FALSE (desktop.hasCompositor());

    typeMinimiseAndRestore (desktop);

    // The window manager frames the window with a title bar.
    FieldWindow window;
    const auto id = XDesktop::windowOf (window);
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return desktop.frameExtents (id).getTop() > 0; }, 60000));
    EXPECT_NE (desktop.topLevelOf (id), id);
}

TEST (TestWorldCompositedDesktopDisplay, ACompositorRunsBesideOpenbox)
{
    ASSERT_TRUE (prepareBareXServer());
    expectDesktop ({ 1280, 800, true, true });

    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());
    EXPECT_TRUE (desktop.hasCompositor());

    typeMinimiseAndRestore (desktop);
}

TEST (TestWorldLaptopDesktopDisplay, AWideLowScreenWithOpenboxAndACompositor)
{
    ASSERT_TRUE (prepareBareXServer());
    expectDesktop ({ 1366, 768, true, true });

    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());
    EXPECT_EQ (desktop.workArea(), juce::Rectangle<int> (0, 0, 1366, 768));
    EXPECT_TRUE (desktop.hasCompositor());
}

TEST (TestWorldDisplay, TheBareServerHasNoWindowManager)
{
    ASSERT_TRUE (prepareBareXServer());
    expectDesktop ({});

    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());
    EXPECT_EQ (desktop.activeWindow(), 0u);

    // A window of its own is the root's child, unframed; the server's
    // focus goes where it is put.
    FieldWindow window;
    const auto id = XDesktop::windowOf (window);
    EXPECT_EQ (desktop.topLevelOf (id), id);
    EXPECT_EQ (desktop.frameExtents (id), juce::BorderSize<int>());

    desktop.focus (id);
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return window.field.hasKeyboardFocus (false); }, 60000));
    desktop.type ("xy");
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return window.field.getText() == "xy"; }, 60000)) << window.field.getText();
}
