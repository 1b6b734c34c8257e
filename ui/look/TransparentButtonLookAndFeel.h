#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of an invisible click area (the package row's row-wide button):
    no background; the framework still draws the button's text, which the
    owner leaves empty. Message thread only.
*/
class TransparentButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TransparentButtonLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransparentButtonLookAndFeel)
};
