/*
 * Paints the shared transport frame for the mouse state, then a fixed-size square on top of it.
 */
#include "StopButtonLookAndFeel.h"

#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

void StopButtonLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    lookDrawing::drawTransportFrame (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // On a 60 x 40 button the square starts at (24, 14) and ends at (36, 26).
    lookDrawing::fillRounded (g, { w / 2.0f - 6.0f, (h - 12.0f) / 2.0f, 12.0f, 12.0f }, 3.0f, Palette::text);
}
