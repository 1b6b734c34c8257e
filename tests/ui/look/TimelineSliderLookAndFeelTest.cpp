/*
 * Paints the timeline slider once and checks that it shows two time texts and nothing else, with
 * no track or thumb. The slider component supplies the value and the maximum, while the positions
 * a framework slider would draw from are passed in as well and must leave no trace. The layout is
 * checked too: the slider takes the whole component and has no text box.
 */
#include "ui/look/TimelineSliderLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::countPixels;
using looktest::isNear;
using looktest::paint;

TEST (TimelineSliderLookAndFeel, OnlyTheTwoTimesAtTheBottomCorners)
{
    TimelineSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setRange (0.0, 754.5);
    slider.setValue (61.25, juce::dontSendNotification);
    slider.setSize (600, 160);

    // The thumb position of 100 would put a visible thumb in the area above the texts that must
    // stay empty.
    const auto image = paint (600, 160, [&] (juce::Graphics& g)
                              { look.drawLinearSlider (g, 0, 0, 600, 160, 100.0f, 0.0f, 600.0f, juce::Slider::LinearHorizontal, slider); });

    // Boxes 100 x 40 from y = 0.75 * 160 - 9 = 111: the value at the left, the
    // maximum at the right, nothing anywhere else.
    const auto grey = isNear (Palette::secondaryText, 0);
    EXPECT_GT (countPixels (image, { 0, 111, 100, 40 }, grey), 5);
    EXPECT_GT (countPixels (image, { 500, 111, 100, 40 }, grey), 5);
    const auto drawn = [] (juce::Colour c) { return c.getAlpha() > 0; };
    EXPECT_EQ (countPixels (image, { 0, 0, 600, 111 }, drawn), 0);
    // The gap between the boxes runs from x = 100 to 500 and down to the bottom edge, 111 + 49 =
    // 160.
    EXPECT_EQ (countPixels (image, { 100, 111, 400, 49 }, drawn), 0);

    const auto layout = look.getSliderLayout (slider);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 600, 160));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
}
