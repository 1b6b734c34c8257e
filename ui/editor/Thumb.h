#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The playhead marker of the timeline: a pointer shape across the top of
    its 14-px width with a 2-px line down the whole height, in the playhead
    colour. It takes no mouse clicks, so the slider under it gets them.

    Message thread only.
*/
class Thumb : public juce::Component
{
public:
    Thumb();
    ~Thumb() override = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the pointer's sides end, as a fraction of the width. */
    static constexpr float heightFactor = 0.7f;

private:
    juce::Path path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumb)
};
