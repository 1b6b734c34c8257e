/*
 * Paints a speaker button by hand in up to two layers: an optional pill, then an icon chosen by
 * the mute flag. Mouse state goes into exactly one of them: the pill's colour when there is a
 * pill, otherwise the icon's tint.
 */
#include "SpeakerButtonLookAndFeel.h"

#include "BinaryData.h"
#include "ui/look/Icons.h"
#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

void SpeakerButtonLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto hover = Palette::outline.brighter (0.22f);

    if (drawBackground)
    {
        auto colour = Palette::outline;

        // Pressed is tested first because a button held down under the mouse can report both
        // states.
        if (shouldDrawButtonAsDown)
            colour = Palette::panel;
        else if (shouldDrawButtonAsHighlighted)
            colour = hover;

        // Half the button's width, not of the clip: a partial repaint must
        // draw the same ends.
        lookDrawing::fillRounded (g, lookDrawing::box (0.0f, 0.0f, (float) w, (float) h), (float) (w / 2), colour);
    }

    const auto* data = muted ? BinaryData::mutedSpeakerIcon_svg : BinaryData::speakerIcon_svg;
    const auto size = muted ? BinaryData::mutedSpeakerIcon_svgSize : BinaryData::speakerIcon_svgSize;

    auto white = juce::Colours::white;

    // Over a pill the icon stays white.
    if (! drawBackground && shouldDrawButtonAsDown)
        white = Palette::secondaryText;
    else if (! drawBackground && shouldDrawButtonAsHighlighted)
        white = hover;

    // A 40 x 40 button gives the icon a 36 x 36 box at (2, 2). A null drawable leaves the icon
    // out.
    if (const auto* icon = icons::getRecolouredDrawable (data, size, juce::Colours::white, white))
        icons::drawFitted (g, *icon, lookDrawing::box (2.0f, 2.0f, (float) w - 4.0f, (float) h - 4.0f));
}
