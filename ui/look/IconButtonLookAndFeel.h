#pragma once

#include "ui/look/CustomLookAndFeel.h"

/**
    The look of the editor page's history and snapshot icon buttons: a
    rounded box (panel; outline under the mouse; dark outline while pressed)
    under the framework's plain drawable-button drawing (its background colour,
    transparent unless set, and the text of the image-above-text style). The
    button's drawable is its child and draws itself. Message thread only.
*/
class IconButtonLookAndFeel : public CustomLookAndFeel
{
public:
    IconButtonLookAndFeel() = default;

    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&,
                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButtonLookAndFeel)
};
