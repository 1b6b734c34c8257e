#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A drawable button whose look draws the icon itself, beside the button's
    text (the application look's drawDrawableButton does: a 20-px icon left
    of the centred text). A plain juce::DrawableButton also shows its current
    image as a child component fitted over the button, and that fitting
    stays in the image's transform, so the look's icon lands off its place
    as well: this one keeps the image child hidden in every state and its
    transform untouched.

    Message thread only.
*/
class IconTextButton : public juce::DrawableButton
{
public:
    using juce::DrawableButton::DrawableButton;

    void resized() override;

protected:
    void buttonStateChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconTextButton)
};
