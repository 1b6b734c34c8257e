/*
 * Paints a toggle button in layers: the fill, which is transparent when the button is off, then
 * the outline, and last the tick, which is reached only when it is on.
 */
#include "CheckBoxLookAndFeel.h"

#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

void CheckBoxLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto area = lookDrawing::box (5.0f, 5.0f, (float) button.getWidth() - 10.0f, (float) button.getHeight() - 10.0f);
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto ticked = button.getToggleState();

    lookDrawing::fillRounded (g, area, 2.5f, ticked ? FixedColours::accent : juce::Colours::transparentBlack);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (area, 2.5f, 0.8333333f);

    if (! ticked)
        return;

    // The corners are fractions of the box plus its 5 px inset: a 30 x 30 button has a 20 x 20 box
    // and corners at (9.4, 16), (13.4, 19.8) and (20.6, 10.6).
    juce::Path tick;
    tick.startNewSubPath (5.0f + 0.22f * w, 5.0f + 0.55f * h);
    tick.lineTo (5.0f + 0.42f * w, 5.0f + 0.74f * h);
    tick.lineTo (5.0f + 0.78f * w, 5.0f + 0.28f * h);

    g.setColour (Palette::text);
    g.strokePath (tick, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
