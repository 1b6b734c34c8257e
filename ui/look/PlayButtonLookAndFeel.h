#pragma once

#include "ui/look/CustomLookAndFeel.h"

/**
    The look of the video player's Play/Pause button: a framed rounded box
    (outline under the mouse, dark outline while pressed, else panel) with the
    play triangle, or the pause bars while `playing`, centred at up to
    20 x 20 px. Message thread only.
*/
class PlayButtonLookAndFeel : public CustomLookAndFeel
{
public:
    PlayButtonLookAndFeel() = default;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Shows the pause icon; the owner repaints the button after a change. */
    bool playing = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayButtonLookAndFeel)
};
