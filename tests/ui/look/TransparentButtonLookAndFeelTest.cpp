/*
 * Checks that the look paints no button background in any of three mouse states, by counting
 * pixels with any alpha at all.
 */
#include "ui/look/TransparentButtonLookAndFeel.h"

#include "support/LookTestSupport.h"

#include <gtest/gtest.h>

TEST (TransparentButtonLookAndFeel, DrawsNoBackground)
{
    TransparentButtonLookAndFeel look;
    juce::TextButton button;
    button.setSize (400, 96);

    for (const auto& [highlighted, down] : { std::pair (false, false), std::pair (true, false), std::pair (true, true) })
    {
        // The red passed as the button colour would show up at once if the look filled with it.
        const auto image = looktest::paint (400, 96, [&] (juce::Graphics& g)
                                            { look.drawButtonBackground (g, button, juce::Colours::red, highlighted, down); });
        const auto drawn = [] (juce::Colour p) { return p.getAlpha() > 0; };
        EXPECT_EQ (looktest::countPixels (image, image.getBounds(), drawn), 0);
    }
}
