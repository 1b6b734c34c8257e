/*
 * Paints a text field in two steps, a filled body and a 1-px outline that reads the focus state at
 * each paint.
 */
#include "LoginTextEditorLookAndFeel.h"

#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

void LoginTextEditorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    lookDrawing::fillRounded (g, lookDrawing::box (0.0f, 0.0f, (float) width, (float) height), 8.0f,
                              Palette::background);
}

void LoginTextEditorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                        juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor.
    g.setColour (editor.hasKeyboardFocus (true) ? lookDrawing::focusColour() : Palette::outline);
    // A stroke straddles its path, so the half-pixel inset keeps the whole line inside the field.
    g.drawRoundedRectangle (lookDrawing::box (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f), 8.0f, 1.0f);
}
