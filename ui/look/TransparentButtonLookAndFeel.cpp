/*
 * Paints nothing, so whatever lies beneath the button stays visible.
 */
#include "TransparentButtonLookAndFeel.h"

void TransparentButtonLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}
