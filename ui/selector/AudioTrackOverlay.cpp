/*
 * Draws a dark veil over the artwork and, while playing with progress above zero, a pale disc with
 * a white ring that grows with it. The setters repaint only on a change.
 */
#include "AudioTrackOverlay.h"

#include <cmath>

AudioTrackOverlay::AudioTrackOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void AudioTrackOverlay::setProgress (float p)
{
    const auto clamped = juce::jlimit (0.0f, 1.0f, p);

    // Skipped steps are not stored, so small ones add up: from 0.5, 0.5006 is ignored but 0.5012
    // is drawn.
    if (std::abs (clamped - progress) > 0.001f)
    {
        progress = clamped;
        repaint();
    }
}

void AudioTrackOverlay::setPlaying (bool shouldBePlaying)
{
    if (playing != shouldBePlaying)
    {
        playing = shouldBePlaying;
        repaint();
    }
}

void AudioTrackOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x66)));

    if (! playing || progress == 0.0f)
        return;

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto w = width * 0.7f;
    const auto h = height * 0.7f;
    const auto x = (width - w) * 0.5f;
    const auto y = (height - h) * 0.5f;

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x4c)));
    g.fillEllipse (x, y, w, h);

    juce::Path arc;
    // Angles run clockwise from the top, so 0.25 ends at three o'clock. Radii 2 pixels smaller
    // keep the 4 pixel stroke inside the disc.
    arc.addCentredArc (x + w / 2.0f, y + h / 2.0f, w / 2.0f - 2.0f, h / 2.0f - 2.0f, 0.0f,
                       0.0f, progress * 6.2831855f, true);
    g.setColour (juce::Colours::white);
    g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
