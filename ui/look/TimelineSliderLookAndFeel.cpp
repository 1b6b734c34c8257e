/*
 * Leaves the slider's track and thumb unpainted, drawing just its times, and gives the slider its
 * full bounds.
 */
#include "TimelineSliderLookAndFeel.h"

#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

#include <cmath>

void TimelineSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float,
                                                  float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Height 50 gives 28.5, so y is 28. Below height 12 the result is negative, where floor and a
    // plain cast differ.
    lookDrawing::drawSliderTimes (g, slider, width, height, (int) std::floor (0.75f * (float) height - 9.0f),
                                  Palette::secondaryText);
}

juce::Slider::SliderLayout TimelineSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The text box bounds stay empty.
    juce::Slider::SliderLayout layout;
    layout.sliderBounds = slider.getLocalBounds();
    return layout;
}
