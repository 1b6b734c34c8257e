#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A one-line status text, centred, followed by three dots that fill up one
    by one (a space, then ".", "..", "..." in turn) while `animated`. Text,
    colour (juce::Label::textColourId) and font are the label's own. The
    label's timer runs every 100 ms from construction to destruction and
    repaints it whenever it shows a text; the dots advance every second
    paint, so they change every 200 ms and repeat every 800 ms. An empty
    text draws nothing.

    Message thread only; a worker that reports a status copies it to the
    message thread and calls setText there.
*/
class LoadingLabel
    : public juce::Label
    , private juce::Timer
{
public:
    /** An empty label, animated, its timer running. */
    LoadingLabel();
    ~LoadingLabel() override;

    /** Shows or hides the dots. */
    void setAnimated (bool shouldAnimate);
    bool isAnimated() const noexcept { return animated; }

    /** How often the label has painted: the dots show (count / 2) % 4 of
        their three places. */
    int getPaintCount() const noexcept { return paintCount; }

    /** The text as drawn now, dots included (the dots for the next paint's
        count when called from outside paint). */
    juce::String getDisplayedText() const;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    static juce::String dotsFor (int count);

    int paintCount = 0;
    float textWidth = 0.0f;
    juce::String measuredText;
    juce::Font measuredFont;
    bool animated = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingLabel)
};
