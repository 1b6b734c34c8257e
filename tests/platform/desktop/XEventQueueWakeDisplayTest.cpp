// Events that an Xlib call read off the X connection into Xlib's own queue
// are handled without any further event arriving.

#include "platform/desktop/XEventQueueWake.h"

#include "platform/desktop/XlibQueue.h"
#include "support/BareXServer.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** A window that counts the clicks the X server delivers to it. */
struct ClickedWindow final : juce::Component
{
    ClickedWindow()
    {
        setBounds (100, 100, 300, 200);
        addToDesktop (0);
        setVisible (true);
    }

    void mouseDown (const juce::MouseEvent&) override { ++clicks; }

    int clicks = 0;
};
} // namespace

TEST (XEventQueueWakeDisplay, AnEventReadIntoXlibsQueueIsHandledWithoutAnother)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    ClickedWindow window;
    ASSERT_TRUE (shelltest::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));

    // Whatever the window's appearance brought is handled first.
    shelltest::pumpUntil ([] { return xlibqueue::eventsWaiting() == 0; }, 2000);

    platform::XEventQueueWake wake (window);
    xlibqueue::queueButtonPress (window, { 20, 20 });
    ASSERT_GT (xlibqueue::eventsWaiting(), 0) << "the round trip left the click in Xlib's queue";

    EXPECT_TRUE (shelltest::pumpUntil ([&] { return window.clicks == 1; }, 60000));
    EXPECT_EQ (xlibqueue::eventsWaiting(), 0);
}
