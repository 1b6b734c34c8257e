#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the filter list's check boxes: a small rounded box 5 px
    inside the button, outlined, filled with the accent and ticked in white
    when on. No text is drawn. Message thread only.
*/
class CheckBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CheckBoxLookAndFeel() = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckBoxLookAndFeel)
};
