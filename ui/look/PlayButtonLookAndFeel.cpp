/*
 * Paints the transport frame and then one of two cached icons over it, chosen from the playing
 * flag at each paint, so a changed flag shows only after a repaint.
 */
#include "PlayButtonLookAndFeel.h"

#include "BinaryData.h"
#include "ui/look/Icons.h"
#include "ui/look/LookDrawing.h"

void PlayButtonLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    lookDrawing::drawTransportFrame (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto* icon = playing ? icons::getDrawable (BinaryData::pauseButtonIcon_svg, BinaryData::pauseButtonIcon_svgSize)
                               : icons::getDrawable (BinaryData::playButtonIcon_svg, BinaryData::playButtonIcon_svgSize);

    // An icon that could not be parsed leaves the bare frame.
    if (icon != nullptr)
        icons::drawFitted (g, *icon, button.getLocalBounds().toFloat());
}
