#include "IconTextButton.h"

void IconTextButton::buttonStateChanged()
{
    juce::DrawableButton::buttonStateChanged();

    // The only children of a drawable button are its images.
    for (auto* child : getChildren())
        child->setVisible (false);
}

void IconTextButton::resized()
{
    // Not the drawable button's own layout, which fits the image into the
    // button by changing the image's transform.
    juce::Button::resized();
}
