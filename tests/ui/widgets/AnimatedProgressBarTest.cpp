#include "ui/widgets/AnimatedProgressBar.h"

#include "support/LookTestSupport.h"
#include "support/MessageLoop.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

#include <cmath>

using looktest::colourNear;
using looktest::countPixels;
using looktest::isNear;

namespace
{
const juce::Colour stripe = FixedColours::accent.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x33));

juce::Image paintBar (AnimatedProgressBar& bar)
{
    return looktest::paint (bar.getWidth(), bar.getHeight(), [&] (juce::Graphics& g) { bar.paint (g); });
}
} // namespace

TEST (AnimatedProgressBar, FillStripesAndPercentageFollowTheValue)
{
    double progress = 0.0;
    AnimatedProgressBar bar (progress);
    bar.setSize (400, 24);

    const struct
    {
        double value;
        const char* text;
        int filledUpTo; // the accent reaches this column at the top row
    } cases[] = {
        { 0.0, "0%", 0 },
        { 0.5, "50%", 200 },
        { 0.999, "99%", 399 },
        { 1.0, "100%", 400 },
        { -0.2, "-20%", 0 },
        { std::nan (""), "0%", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        progress = c.value;
        EXPECT_EQ (bar.getPercentageText(), c.text);
        const auto image = paintBar (bar);

        // Accent (plain or striped) over the filled part, the track after it;
        // the text sits in the middle, away from the columns looked at.
        const auto filled = [] (juce::Colour p)
        { return colourNear (p, FixedColours::accent, 1) || colourNear (p, stripe, 1); };
        if (c.filledUpTo >= 20)
        {
            EXPECT_TRUE (filled (image.getPixelAt (c.filledUpTo - 10, 12)));
        }
        if (c.filledUpTo < 390)
        {
            EXPECT_TRUE (colourNear (image.getPixelAt (390, 12), Palette::panel, 0));
        }
        EXPECT_EQ (countPixels (image, { 0, 0, 150, 24 }, filled) > 0, c.filledUpTo > 0);
        // Corner 8: the track's corners stay clear.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_EQ (countPixels (image, image.getBounds(), isNear (stripe, 1)) > 0, c.filledUpTo > 0);
    }
}

TEST (AnimatedProgressBar, BandsStartOnePeriodLeftOfThePhase)
{
    double progress = 1.0;
    AnimatedProgressBar bar (progress);
    bar.setSize (400, 20);
    ASSERT_EQ (bar.getPhase(), 0);

    const auto image = paintBar (bar);

    // At phase 0 bands leave the top edge at x = 0, 110, 220 and 330, each 50
    // px wide there and slanting down to the left.
    for (const int x : { 25, 135, 245, 355 })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 1), stripe, 1)) << x;
    for (const int x : { 80, 190, 300 })
        EXPECT_TRUE (colourNear (image.getPixelAt (x, 1), FixedColours::accent, 1)) << x;

    // Ten pixels lower a band has moved 25 px to the left.
    EXPECT_TRUE (colourNear (image.getPixelAt (112, 11), stripe, 1));
    EXPECT_TRUE (colourNear (image.getPixelAt (140, 11), FixedColours::accent, 1));
}

TEST (AnimatedProgressBar, StripesMoveOnlyWhileVisible)
{
    double progress = 0.5;
    AnimatedProgressBar bar (progress);
    bar.setSize (400, 24);

    bar.setVisible (true);
    EXPECT_TRUE (pumpUntil ([&bar] { return bar.getPhase() >= 3; })) << "phase " << bar.getPhase();

    bar.setVisible (false);
    const auto hidden = bar.getPhase();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    EXPECT_EQ (bar.getPhase(), hidden);
}
