/*
 * Paints the two tabs of a real tab bar, one in front and one behind, and compares their
 * background, frame and text. A tab button knows from its bar whether it is in front, so the bar
 * must exist and have its current tab set before anything is painted. The front tab is opaque,
 * while the other leaves its background transparent, which decides how each one is measured.
 */
#include "ui/look/TabbedComponentLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::paint;

TEST (TabbedComponentLookAndFeel, FrontTabIsAccentInAWhiteFrame)
{
    TabbedComponentLookAndFeel look;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.addTab ("History", juce::Colours::transparentBlack, -1);
    bar.addTab ("Snapshots", juce::Colours::transparentBlack, -1);
    // Passing false sets the current tab without sending a change message.
    bar.setCurrentTabIndex (0, false);

    // The rear tab's 0x99 is 153 of 255, so its text is at 60 %.
    const struct
    {
        int index;
        bool front;
        int textAlpha;
    } cases[] = { { 0, true, 0xff }, { 1, false, 0x99 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        auto& tab = *bar.getTabButton (c.index);
        tab.setSize (134, 40);
        const auto image = paint (134, 40, [&] (juce::Graphics& g) { look.drawTabButton (tab, g, false, false); });

        if (c.front)
        {
            EXPECT_TRUE (colourNear (image.getPixelAt (4, 4), FixedColours::accent, 0));
            // The frame is 2 px wide: x = 0 and x = 1 are both white, and (4, 4) above is already
            // accent.
            EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), juce::Colours::white, 0));
            EXPECT_TRUE (colourNear (image.getPixelAt (1, 20), juce::Colours::white, 0));
            EXPECT_TRUE (colourNear (image.getPixelAt (67, 39), juce::Colours::white, 0));
        }
        else
        {
            EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (0, 20).getAlpha(), 0);
        }

        // Centred text, white at the tab's alpha.
        int strongest = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 134; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Accent pixels are recognised by their blue channel and skipped. The front tab is
                // opaque, so its alpha says nothing and red is read instead; behind, the alpha is
                // that of the text itself.
                if (! c.front || p.getBlue() != FixedColours::accent.getBlue())
                    strongest = juce::jmax (strongest, c.front ? (int) p.getRed() : (int) p.getAlpha());
            }
        EXPECT_NEAR (strongest, c.textAlpha, 1);
        // The limit must lie above the accent's red, because the strip checked here is filled with
        // accent on the front tab. It starts at x = 2 to leave out the white frame.
        const auto drawn = [] (juce::Colour p) { return p.getRed() > 0x60; };
        EXPECT_EQ (countPixels (image, { 2, 2, 20, 36 }, drawn), 0);
    }
}
