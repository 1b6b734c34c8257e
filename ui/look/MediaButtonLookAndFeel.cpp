/*
 * Paints a text button in two separate steps, the framed box with its chevron and then the label.
 * Both measure from the button's current size, and the label's width is cut so that it stops
 * before the chevron.
 */
#include "MediaButtonLookAndFeel.h"

#include "ui/look/AppFonts.h"
#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

void MediaButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    auto inner = shouldDrawButtonAsHighlighted ? Palette::panel : Palette::background;

    // Overrides the hover choice, since a pressed button is usually highlighted too.
    if (shouldDrawButtonAsDown)
        inner = Palette::panel.darker (0.1f);

    lookDrawing::fillRounded (g, lookDrawing::box (0.0f, 0.0f, w, h), 8.0f, Palette::outline);
    lookDrawing::fillRounded (g, lookDrawing::box (1.0f, 1.0f, w - 2.0f, h - 2.0f), 8.0f, inner);

    // Measured from the inner box's right edge: for a 200 x 40 button the tip is at (187, 20) and
    // the arms start at x = 183.
    const auto right = w - 1.0f;
    const auto centre = h / 2.0f;
    lookDrawing::strokeChevron (g, { right - 16.0f, centre - 4.0f }, { right - 12.0f, centre },
                                { right - 16.0f, centre + 4.0f }, 2.0f, Palette::secondaryText);
}

void MediaButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getAppFont (6));
    g.setColour (Palette::text);
    // The text area ends at width - 33, which is 167 for a width of 200, 16 px short of the
    // chevron's arms.
    g.drawFittedText (button.getButtonText(), 17, 1, (button.getWidth() - 2) - 48, button.getHeight() - 2,
                      juce::Justification::left, 1, 1.0f);
}
