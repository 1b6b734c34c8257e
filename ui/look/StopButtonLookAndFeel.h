#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the video player's Stop button: the Play button's frame with a
    white 12 x 12 square (corner 3) in its middle, whatever its state; the
    button's images are not drawn. Message thread only.
*/
class StopButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    StopButtonLookAndFeel() = default;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StopButtonLookAndFeel)
};
