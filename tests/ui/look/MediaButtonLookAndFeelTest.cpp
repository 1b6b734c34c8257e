/*
 * Draws the media button's background and label straight into images through the look and checks
 * single pixels and pixel counts. The background is painted once for each mouse state, with the
 * frame, the fill and the chevron checked each time. The label is painted separately onto an empty
 * image, so whatever shows there is text.
 */
#include "ui/look/MediaButtonLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::paint;

TEST (MediaButtonLookAndFeel, FramedBoxWithChevronAndLeftText)
{
    MediaButtonLookAndFeel look;
    juce::TextButton button ("Import video");
    button.setSize (268, 40);

    const looktest::StateCase cases[] = {
        { "at rest", false, false, 0xff0c0d16 },
        { "under the mouse", true, false, 0xff161827 },
        { "pressed", true, true, 0xff141523 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // No expected colour is the red passed in as the button colour: the fill has to come from
        // the state flags alone.
        const auto image = paint (268, 40, [&] (juce::Graphics& g)
                                  { look.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down); });

        EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), Palette::outline, 0));
        EXPECT_TRUE (colourNear (image.getPixelAt (100, 20), juce::Colour (c.colour), 0));
        // The chevron's tip at (R - 12, h / 2) with R = w - 1.
        EXPECT_TRUE (colourNear (image.getPixelAt (254, 20), Palette::secondaryText, 40));
    }

    // The text starts at x = 17 and never reaches the chevron: a long one ends
    // in an ellipsis rather than being squeezed.
    button.setButtonText ("A very long file name that cannot fit into the button at all.mp4");
    const auto text = paint (268, 40, [&] (juce::Graphics& g) { look.drawButtonText (g, button, false, false); });
    // Half-covered glyph edges stay below this alpha, so mostly solid strokes are counted.
    const auto drawn = [] (juce::Colour c) { return c.getAlpha() > 0x80; };
    EXPECT_EQ (countPixels (text, { 0, 0, 17, 40 }, drawn), 0);
    EXPECT_GT (countPixels (text, { 17, 0, 40, 40 }, drawn), 10);
    // The strip begins at 17 + 266 - 48 = 235, left of the chevron's tip at 255.
    EXPECT_EQ (countPixels (text, { 17 + 266 - 48, 0, 40, 40 }, drawn), 0);
}
