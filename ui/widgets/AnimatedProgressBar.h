#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A rounded progress bar (panel track, accent fill) with diagonal stripes
    sliding through its filled part and the percentage written across it.
    While visible it repaints every 30 ms and the stripes move 1 px to the
    right per tick, repeating every `period` ticks; each paint shows the bound
    value of that moment, without smoothing. A hidden bar stands still.

    The bar reads the bound double on the message thread at every paint. That
    double must only be written on the message thread: a worker that reports
    progress stores it in a std::atomic<double> of its own, and a
    message-thread timer of the owner copies that into the bound double (or
    the worker posts each value with juce::MessageManager::callAsync). Writing
    the bound double from another thread is a data race.
*/
class AnimatedProgressBar : public juce::ProgressBar
{
public:
    /** Binds the bar to boundValue (0 empty, 1 full; read, never written),
        which must outlive the bar. */
    explicit AnimatedProgressBar (double& boundValue);
    ~AnimatedProgressBar() override = default;

    /** The stripes' horizontal offset, 0 to period - 1. */
    int getPhase() const noexcept { return phase; }

    void paint (juce::Graphics&) override;

    /** Distance between stripes in pixels, and the number of ticks after which
        the pattern repeats. */
    static constexpr int period = 110;
    /** Horizontal width of one stripe in pixels. */
    static constexpr int stripeWidth = 50;

private:
    void timerCallback() override;

    double& progressValue;
    int phase = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedProgressBar)
};
