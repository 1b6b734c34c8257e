/*
 * Paints a search field as a rounded fill and, in a separate step, an outline with an optional
 * magnifier. The picture is fetched once at construction, while the public settings are read at
 * each paint.
 */
#include "SearchBarLookAndFeel.h"

#include "BinaryData.h"
#include "ui/look/Icons.h"
#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

#include <cmath>

// The picture comes from the shared store, so further instances reuse the same decoding.
SearchBarLookAndFeel::SearchBarLookAndFeel()
    : icon (icons::getImage (BinaryData::searchIcon_png, BinaryData::searchIcon_pngSize))
{
}

void SearchBarLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    lookDrawing::fillRounded (g, lookDrawing::box (0.0f, 0.0f, (float) width, (float) height), 20.0f,
                              Palette::background);
}

void SearchBarLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (lookDrawing::box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f), cornerSize,
                            1.0f);

    if (! showIcon || ! icon.isValid())
        return;

    // The left gap is half the icon's side: a height of 40 gives a 20-px icon at (10, 10).
    const auto side = (float) height / 2.0f;
    g.drawImage (icon, (int) std::floor (side / 2.0f), (int) std::floor (((float) height - side) / 2.0f),
                 (int) std::floor (side), (int) std::floor (side), 0, 0, icon.getWidth(), icon.getHeight());
}
