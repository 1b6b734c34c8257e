#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the volume pop-up's slider: a 4-px grey track, white up to the
    position, with a white 16-px round thumb. Other slider styles than
    horizontal draw as the framework's V4 slider. Message thread only.
*/
class VolumeSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VolumeSliderLookAndFeel() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSliderLookAndFeel)
};
