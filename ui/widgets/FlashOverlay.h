#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The white flash laid over the whole editor page when a snapshot is taken,
    like a camera flash: flash() shows it at half opacity, and it fades
    linearly to nothing over the given time, then hides itself. It never
    takes a mouse click, for itself or its children, so clicks during a
    flash reach the components beneath.

    Message thread only (the timer runs there too).
*/
class FlashOverlay
    : public juce::Component
    , private juce::Timer
{
public:
    /** Hidden, idle, opacity 0, fade time 200 ms. */
    FlashOverlay();
    ~FlashOverlay() override;

    /** Starts a flash at opacity 0.5 that fades out over fadeTimeMs
        milliseconds; a flash during a fade starts over. */
    void flash (float fadeTimeMs);

    /** Opacity of the white fill now, 0 ... 0.5 during a flash. */
    float getAlpha() const noexcept { return alpha; }

    /** Length of the current (or last) fade in milliseconds. */
    float getFadeTime() const noexcept { return fadeTime; }

    /** The millisecond counter when the current (or last) flash began. */
    juce::uint32 getStartTime() const noexcept { return startTime; }

    /** One step of the fade as if the millisecond counter read now: the
        opacity falls to 0.5 - 0.5 * elapsed / fadeTime, and once the fade
        time has passed the timer stops and the overlay hides. The timer calls
        it with juce::Time::getMillisecondCounter(). */
    void advance (juce::uint32 now);

    /** The alpha byte of the fill for an opacity: 0 at or below 0, 255 at or
        above 1, else the opacity times 255 rounded (0.5 gives 128). */
    static juce::uint8 alphaByte (float opacity) noexcept;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    float alpha = 0.0f;
    juce::uint32 startTime = 0;
    float fadeTime = 200.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashOverlay)
};
