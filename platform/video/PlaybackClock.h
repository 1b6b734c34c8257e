#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/**
    The playback position of a video in seconds, running in real time while
    started. The position is worked out from the moment of the last start or
    move, never accumulated tick by tick, so it cannot drift.

    Times `now` are seconds on a monotonic clock (now() by default, given by
    the caller so that tests can step time). Thread-safe: the message thread
    starts, stops and moves it; the decode thread reads it. All state sits
    under `lock`.
*/
class PlaybackClock final
{
public:
    PlaybackClock() = default;

    /** Seconds on the monotonic clock the player uses. */
    static double now() noexcept { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    void start (double nowSeconds)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (! running)
        {
            anchorTime = nowSeconds;
            running = true;
        }
    }

    void stop (double nowSeconds)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (running)
        {
            anchorPosition = positionAt (nowSeconds);
            running = false;
        }
    }

    void setPosition (double seconds, double nowSeconds)
    {
        const std::lock_guard<std::mutex> guard (lock);
        anchorPosition = seconds;
        anchorTime = nowSeconds;
    }

    double getPosition (double nowSeconds) const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return positionAt (nowSeconds);
    }

    bool isRunning() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return running;
    }

private:
    //==============================================================================
    double positionAt (double nowSeconds) const noexcept
    {
        return running ? anchorPosition + std::max (0.0, nowSeconds - anchorTime) : anchorPosition;
    }

    mutable std::mutex lock;
    bool running = false;
    double anchorPosition = 0.0, anchorTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackClock)
};
