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
    phase = (phase + 1) % period;
    repaint();
}

namespace
{
/** The bound value made safe to draw: not a number shows as empty rather
    than reaching an integer conversion, and a huge one stops at 1000 times
    full. */
double drawableValue (double value)
{
    return std::isfinite (value) ? juce::jlimit (-1000.0, 1000.0, value) : 0.0;
}
} // namespace

juce::String AnimatedProgressBar::getPercentageText() const
{
    return juce::String ((int) (drawableValue (progressValue) * 100.0)) + "%";
}

void AnimatedProgressBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto value = drawableValue (progressValue);

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    const auto filled = juce::jmax (0.0f, (float) value * w);
    g.setColour (FixedColours::accent);
    g.fillRoundedRectangle (0.0f, 0.0f, filled, h, 8.0f);

    {
        const juce::Graphics::ScopedSaveState state (g);
        juce::Path filledShape;
        filledShape.addRoundedRectangle (0.0f, 0.0f, filled, h, 8.0f);
        g.reduceClipRegion (filledShape);

        if (! g.isClipEmpty())
        {
            juce::Path stripes;

            for (auto left = (float) (phase - period); left < w; left += (float) period)
                stripes.addQuadrilateral (left, 0.0f, left + (float) stripeWidth, 0.0f, left, h,
                                          left - (float) stripeWidth, h);

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
            g.fillPath (stripes);
        }
    }

    g.setColour (Palette::text);
    g.setFont (getAppFont (3).withHeight (h * 0.5f));
    g.drawFittedText (getPercentageText(), getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}
