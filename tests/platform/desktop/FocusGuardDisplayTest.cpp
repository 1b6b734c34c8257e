// A focus request that the framework makes late, without a timestamp, after
// the window manager has given the focus to another program: the program
// must not take it back unless the user clicks into it.

#include "platform/desktop/DisplayConnection.h"

#include "support/BareXServer.h"
#include "support/ShellTestSupport.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

namespace
{
/** A top-level window of this program, shown and, where a window manager
    runs, framed. */
struct ProgramWindow
{
    ProgramWindow()
    {
        window.setBounds (100, 100, 400, 300);
        window.setVisible (true);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    }

    ~ProgramWindow() { window.removeFromDesktop(); }

    juce::Component window;
};

/** The request the framework makes when it hands the focus to its window:
    XSetInputFocus without a timestamp, where the window lacks the focus. */
void askForTheFocusAsTheFrameworkDoes (juce::Component& window)
{
    window.getPeer()->grabFocus();

    // A question on the framework's connection: the request before it has
    // been dealt with by the server once it is answered.
    platform::isFocusWithAnotherProgram();
}

/** Holds the left button down in the framework's view for its life. */
struct ScopedButtonDown
{
    ScopedButtonDown() { juce::ModifierKeys::currentModifiers = before.withFlags (juce::ModifierKeys::leftButtonModifier); }
    ~ScopedButtonDown() { juce::ModifierKeys::currentModifiers = before; }
    const juce::ModifierKeys before = juce::ModifierKeys::currentModifiers;
};

struct Windows
{
    Windows()
    {
        platform::guardFocusOfOtherPrograms();
        managed = TestDesktop::current().windowManager;
        program = XDesktop::windowOf (programWindow.window);
        other = desktop.addWindow ({ 600, 400, 300, 200 }, "Another program");
        shown = shelltest::pumpUntil ([this] { return isShown (program) && isShown (other); });
    }

    bool isShown (XDesktop::WindowId window) { return desktop.isViewable (window) && (! managed || desktop.frameExtents (window).getTop() > 0); }

    /** The other program's window takes the focus, as Alt+Tab gives it. */
    bool focusOther()
    {
        if (managed)
            desktop.activate (other);
        else
            desktop.focus (other);

        return shelltest::pumpUntil ([this] { return desktop.inputFocus() == other; });
    }

    XDesktop desktop;
    ProgramWindow programWindow;
    bool managed = false, shown = false;
    XDesktop::WindowId program = 0, other = 0;
};

void requireDesktop()
{
    ASSERT_TRUE (prepareBareXServer());
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
}
} // namespace

TEST (FocusGuardDesktopDisplay, ALateRequestLeavesTheFocusWithTheProgramTheWindowManagerChose)
{
    requireDesktop();
    Windows windows;
    ASSERT_TRUE (windows.managed);
    ASSERT_TRUE (windows.shown);
    ASSERT_TRUE (windows.focusOther());

    EXPECT_TRUE (platform::isFocusWithAnotherProgram());
    askForTheFocusAsTheFrameworkDoes (windows.programWindow.window);
    EXPECT_EQ (windows.desktop.inputFocus(), windows.other) << "the program took the focus back";

    // A click into the program's window may take it.
    {
        const ScopedButtonDown click;
        askForTheFocusAsTheFrameworkDoes (windows.programWindow.window);
    }

    EXPECT_TRUE (shelltest::pumpUntil ([&] { return windows.desktop.inputFocus() == windows.program; }));

    // The program's own window holds the focus: its requests pass.
    EXPECT_FALSE (platform::isFocusWithAnotherProgram());
}

TEST (FocusGuardDisplay, WithoutAWindowManagerTheProgramTakesTheFocusAsBefore)
{
    requireDesktop();
    Windows windows;
    ASSERT_FALSE (windows.managed);
    ASSERT_TRUE (windows.shown);
    ASSERT_TRUE (windows.focusOther());

    EXPECT_FALSE (platform::isFocusWithAnotherProgram());
    askForTheFocusAsTheFrameworkDoes (windows.programWindow.window);
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return windows.desktop.inputFocus() == windows.program; }));
}
