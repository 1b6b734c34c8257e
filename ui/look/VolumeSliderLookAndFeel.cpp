/*
 * Paints a horizontal slider as track, filled part and thumb, each centred vertically in the given
 * area, and hands other styles to the base class.
 */
#include "VolumeSliderLookAndFeel.h"

#include "ui/look/LookDrawing.h"
#include "ui/look/Palette.h"

void VolumeSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float minSliderPos, float maxSliderPos,
                                                juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const auto fx = (float) x;
    const auto trackY = (float) y + ((float) height - 4.0f) / 2.0f;

    lookDrawing::fillRounded (g, lookDrawing::box (fx, trackY, (float) width, 4.0f), 2.0f, juce::Colour (0xff808080));
    // sliderPos is a coordinate, not a length: with x = 10 and sliderPos = 60 the white part is 50
    // px wide.
    lookDrawing::fillRounded (g, lookDrawing::box (fx, trackY, sliderPos - fx, 4.0f), 2.0f, Palette::text);

    g.setColour (Palette::text);
    // Drawn last to cover the end of the white part. The thumb reaches 8 px to either side of
    // sliderPos, so at sliderPos = x it sticks out left of the track.
    g.fillEllipse (sliderPos - 8.0f, (float) y + ((float) height - 16.0f) / 2.0f, 16.0f, 16.0f);
}
