/*
 * Stacks a waveform and its caption over a painted panel; setSamples decides whether the caption
 * shows and resized places both.
 */
#include "ScoreWaveform.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

ScoreWaveform::ScoreWaveform()
    : captionLabel ({}, "Original audio")
{
    waveform.setColour (Palette::caption);

    captionLabel.setColour (juce::Label::textColourId, Palette::text);
    captionLabel.setFont (getAppFont (6));
    captionLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (waveform);
    // Added hidden and after the waveform, so it appears only once setSamples brings samples and
    // is then drawn on top.
    addChildComponent (captionLabel);

    setInterceptsMouseClicks (false, false);
}

ScoreWaveform::~ScoreWaveform() = default;

void ScoreWaveform::setSamples (const float* data, size_t count)
{
    waveform.setSamples (data, count);
    captionLabel.setVisible (count != 0);
}

void ScoreWaveform::resized()
{
    waveform.setBounds (0, 24, getWidth(), getHeight() - 24);
    // The caption spans y 6 to 30, so its last 6 px lie over the top of the waveform.
    captionLabel.setBounds (22, 6, getWidth(), 24);
}

void ScoreWaveform::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (1.5f, 1.5f, w - 3.0f, h - 3.0f, 8.0f);
    g.setColour (Palette::panel.brighter (0.22f));
    g.drawLine (0.0f, 0.0f, w, 0.0f, 1.0f);
}
