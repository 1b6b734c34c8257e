/*
 * Paints a drawable button through the look in four cases and reads single pixels back: the centre
 * must equal the expected fill, and the corner tells a rounded fill from one that covers the whole
 * button. The look is shared by the cases, while the button is built afresh, so a colour set for
 * one case can't leak into the next.
 */
#include "ui/look/IconButtonLookAndFeel.h"

#include "support/LookTestSupport.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::paint;

TEST (IconButtonLookAndFeel, RoundedStateFillUnderTheFrameworkDrawing)
{
    IconButtonLookAndFeel look;

    const struct
    {
        const char* name;
        bool highlighted, down;
        juce::uint32 backgroundColour; // the button's own, 0 when unset
        juce::uint32 fill;
    } cases[] = {
        { "at rest", false, false, 0, 0xff161827 },
        { "under the mouse", true, false, 0, 0xff262945 },
        { "pressed", true, true, 0, 0xff191b2e },
        { "with a background colour of its own", false, false, 0xffba2e0b, 0xffba2e0b },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::DrawableButton button ("History", juce::DrawableButton::ImageFitted);
        button.setSize (48, 48);

        if (c.backgroundColour != 0)
            button.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (c.backgroundColour));

        const auto image = paint (48, 48, [&] (juce::Graphics& g) { look.drawDrawableButton (g, button, c.highlighted, c.down); });
        // The button has no image, so nothing lies over the fill here; tolerance 0 demands the
        // exact colour.
        EXPECT_TRUE (colourNear (image.getPixelAt (24, 24), juce::Colour (c.fill), 0));

        // Corner 8, unless the button's own colour fills it whole.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() == 0, c.backgroundColour == 0);
    }
}
