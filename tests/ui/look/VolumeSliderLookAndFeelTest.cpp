/*
 * Checks that the volume look draws its own track and thumb for a horizontal slider and leaves a
 * vertical one to the framework. The horizontal case probes pixels on and around the track. The
 * vertical case paints the same slider with both looks and compares the images.
 */
#include "ui/look/VolumeSliderLookAndFeel.h"

#include "support/LookTestSupport.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::paint;

TEST (VolumeSliderLookAndFeel, WhiteUpToTheThumbGreyAfter)
{
    VolumeSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setSize (268, 40);

    // The track runs from x = 10 to 258 and the thumb is at 100, so 50 is on the white part and
    // 200 on the grey.
    const auto image = paint (268, 40, [&] (juce::Graphics& g)
                              { look.drawLinearSlider (g, 10, 0, 248, 40, 100.0f, 10.0f, 258.0f, juce::Slider::LinearHorizontal, slider); });

    // Track at y = (40 - 4) / 2 = 18 to 22; thumb a 16 px circle at 100.
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 20), juce::Colours::white, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (200, 20), juce::Colour (0xff808080), 0));
    // The thumb spans y = 12 to 28, so 14 and 26 are inside it but outside the track.
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 14), juce::Colours::white, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 26), juce::Colours::white, 0));
    EXPECT_EQ (image.getPixelAt (50, 14).getAlpha(), 0);
    // x = 5 is left of the track's start at 10, so nothing is drawn there.
    EXPECT_EQ (image.getPixelAt (5, 20).getAlpha(), 0);
}

TEST (VolumeSliderLookAndFeel, OtherStylesAreTheFrameworkSlider)
{
    VolumeSliderLookAndFeel look;
    juce::LookAndFeel_V4 framework;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setSize (40, 200);

    const auto draw = [&] (juce::LookAndFeel& l)
    {
        // The minimum position, 190, is larger than the maximum, 10, because y grows downwards and
        // a vertical slider has its lowest value at the bottom.
        return paint (40, 200, [&] (juce::Graphics& g)
                      { l.drawLinearSlider (g, 0, 0, 40, 200, 120.0f, 190.0f, 10.0f, juce::Slider::LinearVertical, slider); });
    };

    const auto ours = draw (look);
    const auto theirs = draw (framework);

    // Each third pixel both ways gives 67 x 14 = 938 samples, compared exactly.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ (ours.getPixelAt (x, y), theirs.getPixelAt (x, y)) << x << ", " << y;
}
