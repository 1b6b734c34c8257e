/*
 * Draws a progress bar in layers: track, fill, moving stripes and percentage text. The timer
 * callback only advances the stripe phase and requests a repaint; the bound value is read afresh
 * in paint. Fill and text share one sanitised copy of that value, so both describe the same
 * moment.
 */
#include "AnimatedProgressBar.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

#include <cmath>

AnimatedProgressBar::AnimatedProgressBar (double& boundValue)
    : juce::ProgressBar (boundValue)
    , progressValue (boundValue)
{
}

void AnimatedProgressBar::timerCallback()
{
    // Wraps from 109 to 0, where the stripes stand exactly as they would at 110, so no jump is
    // visible.
    phase = (phase + 1) % period;
    repaint();
}

void AnimatedProgressBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A value that is not a number shows as an empty bar rather than reaching
    // an integer conversion; a huge one stops at 1000 times full.
    auto value = progressValue;

    if (! std::isfinite (value))
        value = 0.0;

    value = juce::jlimit (-1000.0, 1000.0, value);

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    // A negative value gives an empty fill, though the text still shows it: -0.5 reads -50%.
    const auto filled = juce::jmax (0.0f, (float) value * w);
    g.setColour (FixedColours::accent);
    g.fillRoundedRectangle (0.0f, 0.0f, filled, h, 8.0f);

    {
        // Confines the stripes to the filled shape, and restores the clip at the end of the block
        // so that the text can span the whole bar.
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path filledShape;
        filledShape.addRoundedRectangle (0.0f, 0.0f, filled, h, 8.0f);
        g.reduceClipRegion (filledShape);

        if (! g.isClipEmpty())
        {
            juce::Path stripes;

            // Starts one period to the left so that a stripe entering at the left edge is drawn:
            // at phase 100 the first one begins at -10 and its top edge reaches 40.
            for (auto left = (float) (phase - period); left < w; left += (float) period)
                stripes.addQuadrilateral (left, 0.0f, left + (float) stripeWidth, 0.0f, left, h,
                                          left - (float) stripeWidth, h);

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.fillPath (stripes);
        }
    }

    g.setColour (Palette::text);
    g.setFont (getAppFont (3).withHeight (h * 0.5f));
    // The cast cuts off decimals, so 0.456 reads 45%.
    g.drawFittedText (juce::String ((int) (value * 100.0)) + "%", getLocalBounds(), juce::Justification::centred, 1,
                      0.0f);
}
