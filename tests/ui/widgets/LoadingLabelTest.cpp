#include "ui/widgets/LoadingLabel.h"

#include "support/BareXServer.h"
#include "support/LookTestSupport.h"
#include "support/MessageLoop.h"
#include "ui/look/AppFonts.h"

#include <gtest/gtest.h>

namespace
{
/** The leftmost and rightmost columns with a drawn pixel, or {-1, -1}. */
std::pair<int, int> drawnColumns (const juce::Image& image)
{
    int left = -1, right = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
            {
                left = left < 0 ? x : left;
                right = x;
                break;
            }

    return { left, right };
}

juce::Image paintLabel (LoadingLabel& label)
{
    return looktest::paint (label.getWidth(), label.getHeight(), [&] (juce::Graphics& g) { label.paint (g); });
}
} // namespace

TEST (LoadingLabel, DotsFillUpEverySecondPaintWhileTheTextStaysStill)
{
    LoadingLabel label;
    label.setFont (getAppFont (6));
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setText ("Checking assets", juce::dontSendNotification);
    label.setSize (400, 40);

    const char* dots[] = { "   ", "   ", ".  ", ".  ", ".. ", ".. ", "...", "...", "   ", "   " };
    const auto textWidth = getAppFont (6).getStringWidthFloat ("Checking assets");
    std::vector<int> rightEdges;

    for (int paints = 1; paints <= 9; ++paints)
    {
        SCOPED_TRACE (paints);
        EXPECT_EQ (label.getDisplayedText(), juce::String ("Checking assets") + dots[paints]);
        const auto image = paintLabel (label);
        EXPECT_EQ (label.getPaintCount(), paints);

        // Centred on the text without the dots: its first column never moves.
        const auto [left, right] = drawnColumns (image);
        EXPECT_NEAR (left, (400.0f - textWidth) / 2.0f, 2.0f);
        rightEdges.push_back (right);
    }

    // The dots show: the drawing reaches further right at paints 2, 4 and 6.
    EXPECT_GT (rightEdges[1], rightEdges[0]);
    EXPECT_GT (rightEdges[3], rightEdges[1]);
    EXPECT_GT (rightEdges[5], rightEdges[3]);
    EXPECT_EQ (rightEdges[7], rightEdges[0]);
}

TEST (LoadingLabel, EmptyOrStillTextDrawsNoDots)
{
    LoadingLabel label;
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setFont (getAppFont (6));
    label.setSize (300, 40);

    for (const bool animated : { true, false })
    {
        SCOPED_TRACE (animated);
        label.setAnimated (animated);
        label.setText ({}, juce::dontSendNotification);
        EXPECT_EQ (drawnColumns (paintLabel (label)).first, -1);
        EXPECT_EQ (label.getDisplayedText(), "");
    }

    label.setAnimated (false);
    label.setText ("Ready", juce::dontSendNotification);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (label.getDisplayedText(), "Ready");
        const auto [left, right] = drawnColumns (paintLabel (label));
        EXPECT_NEAR ((left + right) / 2.0f, 150.0f, 2.0f);
    }
}

TEST (LoadingLabel, ANewFontCentresTheTextAgain)
{
    LoadingLabel label;
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setAnimated (false);
    label.setFont (getAppFont (7));
    label.setText ("Downloading", juce::dontSendNotification);
    label.setSize (400, 60);
    paintLabel (label);

    label.setFont (getAppFont (1));
    const auto [left, right] = drawnColumns (paintLabel (label));
    EXPECT_NEAR ((left + right) / 2.0f, 200.0f, 3.0f);
}

TEST (LoadingLabelDisplay, DotsAdvanceWithTime)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    looktest::DesktopWindow window (300, 60);
    LoadingLabel label;
    label.setText ("Signing in", juce::dontSendNotification);
    window.content().addAndMakeVisible (label);
    label.setBounds (0, 0, 300, 60);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto before = label.getPaintCount();

    // The 100 ms timer repaints: at least a full cycle of the dots, however
    // long a busy machine takes to show them.
    EXPECT_TRUE (pumpUntil ([&] { return label.getPaintCount() >= before + 8; }))
        << "painted " << label.getPaintCount() - before << " times";
}

TEST (LoadingLabelDisplay, AnEmptyLabelLeavesAnIdleWindowUndrawn)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    looktest::DesktopWindow window (300, 60);
    LoadingLabel label;
    window.content().addAndMakeVisible (label);
    label.setBounds (0, 0, 300, 60);

    // The window's first drawing, then ten of the timer's periods with
    // nothing to show: at most the server's late exposures of the new window
    // draw it again, never the timer.
    ASSERT_TRUE (pumpUntil ([&] { return label.getPaintCount() >= 1; }));
    const auto first = label.getPaintCount();
    pumpMessages (1000);
    EXPECT_LE (label.getPaintCount(), first + 2);

    // A text starts the dots again.
    label.setText ("Signing in", juce::dontSendNotification);
    EXPECT_TRUE (pumpUntil ([&] { return label.getPaintCount() >= first + 4; }));
}
