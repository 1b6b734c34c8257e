#pragma once

#include "ui/editor/SampleWaveform.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The strip under the section lanes that shows the video's own sound: a
    rounded panel with a waveform in the caption colour and the caption
    "Original audio", shown only while the video has sound. Clicks pass
    through it to the timeline below, so a click on the strip seeks like a
    click on the ruler.

    Message thread only.
*/
class ScoreWaveform : public juce::Component
{
public:
    ScoreWaveform();
    ~ScoreWaveform() override;

    /** Copies the samples into the waveform; the caption shows exactly when
        count is not 0. */
    void setSamples (const float* data, size_t count);

    void paint (juce::Graphics&) override;
    void resized() override;

    SampleWaveform waveform;
    juce::Label captionLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScoreWaveform)
};
