/*
 * Builds the pointer outline in resized, so paint only fills it and adds the line.
 */
#include "Thumb.h"

#include "ui/look/Palette.h"

Thumb::Thumb()
{
    setInterceptsMouseClicks (false, false);
}

void Thumb::resized()
{
    const auto w = (float) getWidth();
    path.clear();
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (w, 0.0f);
    path.lineTo (w, w * heightFactor);
    // At width 14 the sides end at y 9.8 and the tip is at (7, 14).
    path.lineTo (w * 0.5f, w);
    path.lineTo (0.0f, w * heightFactor);
    path.closeSubPath();
}

void Thumb::paint (juce::Graphics& g)
{
    g.setColour (FixedColours::playhead);
    g.fillPath (path);
    g.fillRect ((int) ((float) getWidth() * 0.5f - 1.0f), 0, 2, getHeight());
}
