#pragma once

#include "ui/look/CustomLookAndFeel.h"

/**
    The look of the media selector's two text buttons: a framed dark box
    (lighter under the mouse, darker while pressed) with a right-pointing
    chevron at its right end and its text left-aligned from x = 17, cut with
    an ellipsis rather than squeezed. Message thread only.
*/
class MediaButtonLookAndFeel : public CustomLookAndFeel
{
public:
    MediaButtonLookAndFeel() = default;

    /** The colour the button passes is ignored. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaButtonLookAndFeel)
};
