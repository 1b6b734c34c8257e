#pragma once

#include "platform/video/PlaybackClock.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoFrameQueue.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

/**
    Decodes a video ahead of its presentation on a thread of its own and
    keeps the next frames, converted to images, in a queue as deep as its
    QueueDepth allows, so that a decode thread the system holds back for a
    while still delivers in time and memory stays bounded whatever the
    video's length. While the clock runs and the decoder falls
    behind it, frames that are already late are skipped before conversion
    (at most a quarter of a second in a row, so the picture still moves).

    Threads: the constructor, the destructor, seek() and takeFrameDue() are
    called from one owning thread (the message thread); the decoder is used
    only by the decode thread once constructed. The queue, the pending seek,
    the end-of-stream state and the generation sit under `lock`; the decode
    thread waits on `wakeUp` while the queue is full. The image size asked
    for sits under `lock` too until the decode thread hands it to the
    decoder before its next conversion. `onFrameQueued` runs on the decode
    thread.
*/
class VideoDecodeThread final
{
public:
    /** How far ahead frames are decoded and converted: `seconds` of video,
        at least `minimumFrames`, but no more frames than `maximumBytes` of
        images hold at the size they are made. */
    struct QueueDepth
    {
        double seconds = 0.2;
        size_t maximumBytes = size_t { 32 } << 20;
        size_t minimumFrames = 4;
    };

    /** Nice levels by which the decode thread (and FFmpeg's threads that
        decode with it, see platform::ScopedUrgentThread) is more urgent than
        the rest of the program, as far as the system allows it. */
    static constexpr int urgency = 5;

    /** Starts decoding from where `decoder` stands (after its current
        frame). `clock` must outlive this object. A frame is late, and
        skipped or replaced, once the frame after it has been due for longer
        than `lateAllowance` seconds (see VideoFrameQueue::takeFrameDue). */
    VideoDecodeThread (std::unique_ptr<VideoDecoder> decoder,
                       const PlaybackClock& clock,
                       std::function<void()> onFrameQueued,
                       QueueDepth depth,
                       double lateAllowance = 0.0);

    /** Stops the decode thread and waits for it. */
    ~VideoDecodeThread();

    /** Asks for the frame on screen at `seconds`; every frame queued or
        being decoded for an earlier position is discarded. */
    void seek (double seconds);

    /** Frames converted from now on are made at this size (see
        VideoDecoder::setImageSize); frames already queued keep theirs. */
    void setImageSize (juce::Rectangle<int> size);

    /** The frame due at `position`, as VideoFrameQueue::takeFrameDue with
        the thread's late allowance. */
    std::optional<VideoFrame> takeFrameDue (double position, bool evenIfEarly);

    /** Where the picture ends (seconds) once the decoder has reached the
        end of the stream since the last seek; negative before that. */
    double getEndTime() const;

    /** True once the decoder has reached the end since the last seek and
        found the picture cut short of the length the file states (see
        VideoDecoder::isCutShort): the picture ends at getEndTime(). */
    bool isCutShort() const;

    /** True once the frames since the last seek are decoded as far ahead
        as the queue holds, or to the end of the picture: playback started
        now has the whole depth of the queue before it. */
    bool isFilled() const;

    /** How many converted frames may wait at the size they are made now. */
    size_t getQueueCapacity() const;

    /** Frames decoded but never shown: skipped while late or superseded in
        the queue. */
    int getDroppedFrameCount() const noexcept { return droppedFrames.load(); }

    /** Of those, the frames the decode thread skipped because decoding had
        fallen behind the clock (the rest were queued in time but replaced
        by a later frame before they were taken). */
    int getSkippedLateFrameCount() const noexcept { return skippedLateFrames.load(); }

private:
    //==============================================================================
    void run();
    bool isLate() const;
    void publish (uint64_t frameGeneration);
    void markEnd (uint64_t frameGeneration);
    size_t capacityFor (juce::Rectangle<int> imageSize) const;

    std::unique_ptr<VideoDecoder> decoder;
    const PlaybackClock& clock;
    std::function<void()> onFrameQueued;
    const QueueDepth depth;
    const double lateAllowance;

    mutable std::mutex lock;
    std::condition_variable wakeUp;
    VideoFrameQueue queue;
    std::optional<double> pendingSeek;
    std::optional<juce::Rectangle<int>> pendingImageSize;
    uint64_t generation = 0;
    bool atEnd = false, cutShort = false, exitRequested = false;
    double endTime = -1.0;

    std::atomic<int> droppedFrames { 0 }, skippedLateFrames { 0 };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoDecodeThread)
};
