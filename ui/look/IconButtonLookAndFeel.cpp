/*
 * Paints a drawable button in two layers: a rounded box coloured by the mouse state, then the
 * framework's V2 button drawing.
 */
#include "IconButtonLookAndFeel.h"

#include "ui/look/LookDrawing.h"

void IconButtonLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    lookDrawing::fillRounded (g, button.getLocalBounds().toFloat(), 8.0f,
                              lookDrawing::buttonStateColour (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));

    // Comes second, because the box would otherwise cover the background and text.
    juce::LookAndFeel_V2::drawDrawableButton (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
