#include "ui/widgets/FlashOverlay.h"

#include <cmath>

FlashOverlay::FlashOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

FlashOverlay::~FlashOverlay()
{
    stopTimer();
}

void FlashOverlay::flash (float fadeTimeMs)
{
    fadeTime = fadeTimeMs;
    startTime = juce::Time::getMillisecondCounter();
    alpha = 0.5f;
    setVisible (true);
    startTimer (16);
    repaint();
}

void FlashOverlay::advance (juce::uint32 now)
{
    // The difference is taken as a signed count so that a counter that
    // wrapped since the start still gives the small elapsed time.
    const auto elapsed = static_cast<juce::int32> (now - startTime);
    const auto x = static_cast<float> (elapsed) / fadeTime;
    alpha = 0.5f - 0.5f * x;

    // A fade time of 0 (or less) gives an x that is infinite or not a
    // number: the flash is over at once.
    if (! (x < 1.0f))
    {
        stopTimer();
        setVisible (false);
    }

    repaint();
}

juce::uint8 FlashOverlay::alphaByte (float opacity) noexcept
{
    if (! (opacity > 0.0f))
        return 0;

    if (opacity >= 1.0f)
        return 255;

    return static_cast<juce::uint8> (std::lround (opacity * 255.0f));
}

void FlashOverlay::paint (juce::Graphics& g)
{
    if (! isVisible())
        return;

    g.fillAll (juce::Colours::white.withAlpha (alphaByte (alpha)));
}

void FlashOverlay::timerCallback()
{
    advance (juce::Time::getMillisecondCounter());
}
