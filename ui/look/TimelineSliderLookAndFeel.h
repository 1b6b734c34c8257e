#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the timeline slider: only the two time texts (formatTime of
    the value at the bottom left, of the maximum at the bottom right, in
    secondary grey); the slider's own paint draws the lanes and the playhead.
    The slider takes the whole component, without a text box. Message thread
    only.
*/
class TimelineSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TimelineSliderLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineSliderLookAndFeel)
};
