// A window shows the background colour given it from the moment it is
// mapped until the program draws into it, instead of whatever lay beneath
// it (the root's grey pattern on a bare server).

#include "platform/desktop/DisplayConnection.h"

#include "support/BareXServer.h"
#include "support/XDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
/** A window whose paint has not run: the test does not run the message
    loop while it looks. */
struct UndrawnWindow final : juce::Component
{
    explicit UndrawnWindow (juce::Colour background)
    {
        setOpaque (true);
        setBounds (100, 100, 300, 200);
        addToDesktop (0);
        platform::setWindowBackground (*getPeer(), background);
        setVisible (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }
};
} // namespace

TEST (WindowBackgroundDisplay, AWindowShowsItsBackgroundColourUntilItIsDrawn)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    XDesktop desktop;
    const struct
    {
        juce::Colour colour;
    } cases[] = { { juce::Colour (0xff0c0d16) }, { juce::Colour (0xffe0a040) }, { juce::Colour (0xff00ff00) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour.toDisplayString (false).toStdString());
        UndrawnWindow window (c.colour);
        const auto id = XDesktop::windowOf (window);

        // The window's map reaches the server; the message loop stays still.
        platform::sendPendingDrawing();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);

        while (! desktop.isViewable (id) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));

        ASSERT_TRUE (desktop.isViewable (id));

        const auto shown = desktop.capture (id);
        ASSERT_TRUE (shown.isValid());

        for (const auto& point : { juce::Point<int> (150, 100), juce::Point<int> (0, 0), juce::Point<int> (299, 199) })
            EXPECT_EQ (shown.getPixelAt (point.x, point.y), c.colour) << "at " << point.toString();
    }
}
