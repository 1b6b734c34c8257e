/*
 * Fills the component with one translucent colour, taken from the palette at each paint.
 */
#include "ui/widgets/BlackOverlay.h"

#include "ui/look/Palette.h"

juce::Colour BlackOverlay::colour()
{
    return Palette::background.withAlpha (static_cast<juce::uint8> (0x99));
}

void BlackOverlay::paint (juce::Graphics& g)
{
    g.fillAll (colour());
}
