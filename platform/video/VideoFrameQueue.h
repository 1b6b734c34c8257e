#pragma once

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <optional>

/** One decoded picture with its place on the video's timeline (seconds). */
struct VideoFrame
{
    juce::Image image;
    double time = 0.0;
    double duration = 0.0;
};

/**
    The few decoded frames waiting to be shown, oldest first, and the rule
    that picks the one due at a playback position. Frames that are already
    superseded when their turn comes are dropped, so a slow presentation
    skips pictures instead of falling behind the clock.

    Not thread-safe: its owner guards it with a lock.
*/
class VideoFrameQueue final
{
public:
    explicit VideoFrameQueue (size_t maximumFrames);

    size_t size() const noexcept { return frames.size(); }
    bool isEmpty() const noexcept { return frames.empty(); }
    bool isFull() const noexcept { return frames.size() >= capacity; }
    size_t getCapacity() const noexcept { return capacity; }

    /** Changes how many frames the queue takes (at least 1); frames queued
        beyond a smaller capacity stay until they are taken. */
    void setCapacity (size_t maximumFrames) noexcept;

    /** Appends a frame; false, and nothing queued, when the queue is full.
        Frames are expected in time order. */
    bool push (VideoFrame frame);

    void clear() noexcept { frames.clear(); }

    /** Takes the frame to show at `position` (seconds): the latest queued
        frame starting at or before it, after dropping the older ones it
        replaces. With nothing due yet it returns nothing, unless
        `evenIfEarly`, which takes the oldest frame anyway (the first picture
        after a seek). `dropped` is increased by the frames thrown away.

        With a `lateAllowance` (seconds) a frame is replaced only by one
        that has been due for longer than that: after a short hold-up every
        frame is still shown, a little late, and the picture catches up one
        frame per call. */
    std::optional<VideoFrame> takeFrameDue (double position, bool evenIfEarly, int& dropped, double lateAllowance = 0.0);

private:
    //==============================================================================
    std::deque<VideoFrame> frames;
    size_t capacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoFrameQueue)
};
