#pragma once

#include "ui/look/CustomLookAndFeel.h"

/**
    The look of a speaker button (the timeline's two volume buttons, the
    volume pop-up's Speaker and Mute buttons): the speaker icon, or the muted
    speaker while `muted`, fitted 2 px inside the button. With `drawBackground`
    it sits on a round-ended pill (lighter under the mouse, panel while
    pressed); without, the icon itself turns secondary grey while pressed and
    dim under the mouse. The button's own images are ignored.

    One instance per button. Message thread only.
*/
class SpeakerButtonLookAndFeel : public CustomLookAndFeel
{
public:
    SpeakerButtonLookAndFeel() = default;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Shows the muted speaker; the owner repaints the button after a change. */
    bool muted = false;
    /** Draws the pill behind the icon. */
    bool drawBackground = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeakerButtonLookAndFeel)
};
