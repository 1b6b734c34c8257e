/*
 * Holds the stateless helpers that the look classes compose their painting from. The frame, ring
 * and time texts build on the smaller box, fill and colour functions, so a change to one of those
 * reaches each look that uses it. The helpers set the context's colour or font and leave it set,
 * so callers choose their own before drawing further.
 */
#include "LookDrawing.h"

#include "ui/look/AppFonts.h"
#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/Palette.h"

namespace lookDrawing
{
juce::Rectangle<float> box (float x, float y, float w, float h)
{
    // Callers subtract insets without checking: a 1-px wide button asks for an inner width of -1
    // and gets 0.
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area, corner);
}

void fillBehindRoundedWindow (juce::Graphics& g)
{
    if (! juce::Desktop::canUseSemiTransparentWindows())
        g.fillAll (Palette::pageBackground);
}

void strokeChevron (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
                    float thickness, juce::Colour colour)
{
    juce::Path chevron;
    chevron.startNewSubPath (a);
    chevron.lineTo (b);
    chevron.lineTo (c);

    g.setColour (colour);
    g.strokePath (chevron, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Colour buttonStateColour (bool highlighted, bool down)
{
    // Tested first, so a press wins when the button is also highlighted.
    if (down)
        return Palette::outlineDark;

    return highlighted ? Palette::outline : Palette::panel;
}

void drawTransportFrame (juce::Graphics& g, const juce::Component& button, bool highlighted, bool down)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    fillRounded (g, box (0.0f, 0.0f, w, h), 8.0f, Palette::outline);
    // Covers all but a 1-px rim of the first fill, and that rim is the visible border; swapping
    // the two fills would hide the state colour.
    fillRounded (g, box (1.0f, 1.0f, w - 2.0f, h - 2.0f), 8.0f, buttonStateColour (highlighted, down));
}

juce::Colour focusColour()
{
    return Palette::outline.brighter (0.1f);
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    // An area under 1 px either way has no room for the ring's line.
    if (area.getWidth() < 1.0f || area.getHeight() < 1.0f)
        return;

    g.setColour (focusColour());
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void drawSliderTimes (juce::Graphics& g, const juce::Slider& slider, int width, int height, int top, juce::Colour colour)
{
    // Integer division rounds down: a width of 100 gives boxes 16 px wide.
    const auto boxWidth = width / 6;
    const auto boxHeight = height / 4;

    g.setFont (getAppFont (6));
    g.setColour (colour);
    g.drawFittedText (formatTime (slider.getValue()), 0, top, boxWidth, boxHeight,
                      juce::Justification::bottomLeft, 1, 0.0f);
    // The left edge is rounded down from the exact five sixths: at width 100 it is 83, so the box
    // ends at 99.
    g.drawFittedText (formatTime (slider.getMaximum()), (int) std::floor ((float) width - (float) width / 6.0f), top,
                      boxWidth, boxHeight, juce::Justification::bottomRight, 1, 0.0f);
}
} // namespace lookDrawing
