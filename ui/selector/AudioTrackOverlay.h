#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The layer over a package row's artwork: it dims the artwork and, while
    the row's preview plays, draws a translucent disc with a white arc that
    grows clockwise from twelve o'clock with the preview's progress.

    Message thread only; the row feeds it from its own timer.
*/
class AudioTrackOverlay final : public juce::Component
{
public:
    AudioTrackOverlay();

    /** Clamps p to 0..1 and stores it, repainting, when it moved by more
        than 0.001; smaller moves are ignored. */
    void setProgress (float p);

    /** Stores the flag and repaints when it changed. */
    void setPlaying (bool shouldBePlaying);

    float getProgress() const noexcept { return progress; }
    bool isPlaying() const noexcept { return playing; }

    //==============================================================================
    void paint (juce::Graphics&) override;

private:
    bool playing = false;
    float progress = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackOverlay)
};
