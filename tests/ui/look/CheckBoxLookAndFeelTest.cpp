/*
 * Checks a look's toggle drawing by calling it directly on a small image and reading single
 * pixels, so no window or display is needed. One button goes through unticked, ticked and finally
 * undersized.
 */
#include "ui/look/CheckBoxLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::isNear;
using looktest::paint;

TEST (CheckBoxLookAndFeel, TickedBoxIsAccentWithAWhiteTick)
{
    CheckBoxLookAndFeel look;
    juce::ToggleButton box ("ignored text");
    box.setSize (24, 24);

    for (const bool ticked : { false, true })
    {
        SCOPED_TRACE (ticked);
        box.setToggleState (ticked, juce::dontSendNotification);
        const auto image = paint (24, 24, [&] (juce::Graphics& g) { look.drawToggleButton (g, box, false, false); });

        // Box (5, 5, 14, 14): outline on its edge, accent inside when ticked.
        if (! ticked)
        {
            // The outline may cover this edge pixel only in part, so its alpha is forced to 0xff
            // and the wide tolerance 0x30 compares the hue alone.
            EXPECT_TRUE (colourNear (image.getPixelAt (5, 12).withAlpha ((juce::uint8) 0xff), Palette::outline, 0x30));
        }
        // Pixel (7, 16) lies inside the box, low and left, clear of the tick's strokes, so an
        // exact accent match tells the fill alone.
        EXPECT_EQ ((bool) colourNear (image.getPixelAt (7, 16), FixedColours::accent, 0), ticked);
        EXPECT_EQ (countPixels (image, { 5, 5, 14, 14 }, [] (juce::Colour p) { return p.getRed() > 0xc0; }) > 4, ticked);

        // Nothing outside the box: no text.
        EXPECT_EQ (countPixels (image, { 0, 0, 24, 4 }, [] (juce::Colour p) { return p.getAlpha() > 0; }), 0);
        EXPECT_EQ (countPixels (image, { 20, 0, 4, 24 }, [] (juce::Colour p) { return p.getAlpha() > 0; }), 0);
    }

    // A button smaller than the margins draws an empty box without failing.
    box.setSize (6, 6);
    const auto tiny = paint (6, 6, [&] (juce::Graphics& g) { look.drawToggleButton (g, box, false, false); });
    EXPECT_EQ (tiny.getWidth(), 6);
}
