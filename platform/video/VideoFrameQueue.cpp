/*
 * Keeps decoded frames up to a capacity and hands out one per call for a playback position.
 */
#include "VideoFrameQueue.h"

#include <algorithm>

VideoFrameQueue::VideoFrameQueue (size_t maximumFrames)
    : capacity (std::max<size_t> (1, maximumFrames))
{
}

void VideoFrameQueue::setCapacity (size_t maximumFrames) noexcept
{
    capacity = std::max<size_t> (1, maximumFrames);
}

bool VideoFrameQueue::push (VideoFrame frame)
{
    if (isFull())
        return false;

    frames.push_back (std::move (frame));
    return true;
}

std::optional<VideoFrame> VideoFrameQueue::takeFrameDue (double position, bool evenIfEarly, int& dropped, double lateAllowance)
{
    if (frames.empty() || (frames.front().time > position && ! evenIfEarly))
        return std::nullopt;

    const auto supersededAt = position - std::max (0.0, lateAllowance);
    // With frames at 0.00, 0.04 and 0.08 and position 0.09, no allowance drops two and returns
    // 0.08; an allowance of 0.03 sets the limit at 0.06 and returns 0.04.
    while (frames.size() > 1 && frames[1].time <= supersededAt)
    {
        frames.pop_front();
        ++dropped;
    }

    auto due = std::move (frames.front());
    frames.pop_front();
    return due;
}
