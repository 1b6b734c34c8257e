/*
 * Runs the loop that fills the frame queue, and the calls through which the owning thread steers
 * it. Each pass of the loop serves a pending seek or decodes one frame, which is then skipped as
 * late, published to the queue or taken as the end of the stream. The generation number ties both
 * sides together: a seek raises it, and a result that carries an older number is thrown away.
 */
#include "VideoDecodeThread.h"

#include "platform/threads/ThreadPriority.h"

#include <algorithm>
#include <cmath>

namespace
{
// The longest stretch of late frames skipped in a row before one is shown
// anyway, in seconds of video.
constexpr double maximumSkippedStretch = 0.25;

// Images alive besides the queued ones: the picture on screen, the one
// being painted and the one being converted.
constexpr size_t imagesHeldBeyondTheQueue = 3;
} // namespace

VideoDecodeThread::VideoDecodeThread (std::unique_ptr<VideoDecoder> videoDecoder,
                                      const PlaybackClock& playbackClock,
                                      std::function<void()> frameQueuedCallback,
                                      QueueDepth queueDepth,
                                      double allowance)
    : decoder (std::move (videoDecoder))
    , clock (playbackClock)
    , onFrameQueued (std::move (frameQueuedCallback))
    , depth (queueDepth)
    , lateAllowance (std::max (0.0, allowance))
    , queue (capacityFor (decoder->getImageSize()))
{
    jassert (decoder != nullptr && decoder->isOpen());
    decoder->setImagePoolSize (queue.getCapacity() + imagesHeldBeyondTheQueue);
    // Started last, since run() uses the queue and the pool size set above.
    thread = std::thread ([this] { run(); });
}

// The minimum wins over the byte limit. With the default depth at 25 frames a second, 1920x1080
// RGB takes 6,220,800 bytes a frame, so 5 frames fit; at 3840x2160 only 1 fits and the result is
// 4.
size_t VideoDecodeThread::capacityFor (juce::Rectangle<int> imageSize) const
{
    const auto rate = decoder->getFrameRate() > 0.0 ? decoder->getFrameRate() : 25.0;
    const auto frames = static_cast<size_t> (std::ceil (depth.seconds * rate));
    const size_t pixelBytes = decoder->getImageFormat() == juce::Image::RGB ? 3 : 4;
    const auto frameBytes = std::max<size_t> (1, static_cast<size_t> (imageSize.getWidth()) * static_cast<size_t> (imageSize.getHeight()) * pixelBytes);

    return std::max (depth.minimumFrames, std::min (frames, depth.maximumBytes / frameBytes));
}

size_t VideoDecodeThread::getQueueCapacity() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return queue.getCapacity();
}

VideoDecodeThread::~VideoDecodeThread()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock, so that the decode thread cannot miss it between testing its wait
        // condition and falling asleep.
        exitRequested = true;
    }

    decoder->requestAbort();
    wakeUp.notify_all();
    thread.join();
}

void VideoDecodeThread::seek (double seconds)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Makes a frame still being decoded stale. Of several seeks made before the decode thread
        // wakes, only the last is carried out.
        ++generation;
        queue.clear();
        pendingSeek = seconds;
        atEnd = false;
        endTime = -1.0;
        cutShort = false;
    }

    wakeUp.notify_all();
}

void VideoDecodeThread::setImageSize (juce::Rectangle<int> size)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Wakes nobody: with a full queue the new size waits until the next frame is published.
    pendingImageSize = size;
}

std::optional<VideoFrame> VideoDecodeThread::takeFrameDue (double position, bool evenIfEarly)
{
    std::optional<VideoFrame> due;
    int dropped = 0;
    {
        const std::lock_guard<std::mutex> guard (lock);
        due = queue.takeFrameDue (position, evenIfEarly, dropped, lateAllowance);
    }

    droppedFrames += dropped;

    if (due.has_value())
        wakeUp.notify_all();

    return due;
}

bool VideoDecodeThread::isFilled() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return ! pendingSeek.has_value() && (atEnd || queue.isFull());
}

double VideoDecodeThread::getEndTime() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return endTime;
}

bool VideoDecodeThread::isCutShort() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return cutShort;
}

// With no allowance, a frame at 2.00 s lasting 0.04 s is late once the clock has passed 2.04 s; a
// stopped clock makes none late.
bool VideoDecodeThread::isLate() const
{
    return clock.isRunning()
        && decoder->getFrameTime() + decoder->getFrameDuration() + lateAllowance < clock.getPosition (PlaybackClock::now());
}

void VideoDecodeThread::publish (uint64_t frameGeneration)
{
    std::optional<juce::Rectangle<int>> newSize;
    {
        const std::lock_guard<std::mutex> guard (lock);
        newSize.swap (pendingImageSize);
    }

    std::optional<size_t> newCapacity;
    if (newSize.has_value())
    {
        decoder->setImageSize (*newSize);
        newCapacity = capacityFor (decoder->getImageSize());
        decoder->setImagePoolSize (*newCapacity + imagesHeldBeyondTheQueue);
    }

    // Fetched without the lock, so that the message thread does not wait for it.
    VideoFrame decoded { decoder->getFrameImage(), decoder->getFrameTime(), decoder->getFrameDuration() };
    {
        // The frame was decoded while the queue had room: a capacity made
        // smaller by the new size applies from the next one.
        const std::lock_guard<std::mutex> guard (lock);
        // Compared under the lock that guards the push, so no seek can slip in between.
        const bool queued = frameGeneration == generation && queue.push (std::move (decoded));

        if (newCapacity.has_value())
            queue.setCapacity (*newCapacity);

        if (! queued)
            return;
    }

    // Called with the lock released: the mutex is not recursive, and the callback may call back
    // into this object.
    if (onFrameQueued != nullptr)
        onFrameQueued();
}

void VideoDecodeThread::markEnd (uint64_t frameGeneration)
{
    const std::lock_guard<std::mutex> guard (lock);
    // A stale end would set atEnd again after a seek cleared it, and decoding would stop after the
    // seek's first frame.
    if (frameGeneration == generation)
    {
        atEnd = true;
        endTime = decoder->getEndOfLastFrame();
        cutShort = decoder->isCutShort();
    }
}

void VideoDecodeThread::run()
{
    platform::makeCurrentThreadMoreUrgent (urgency);

    uint64_t frameGeneration = 0;
    double skippedStretch = 0.0;

    for (;;)
    {
        std::optional<double> seekTarget;
        {
            std::unique_lock<std::mutex> guard (lock);
            // After the end of the stream only a seek or the exit wakes the loop.
            wakeUp.wait (guard, [this] { return exitRequested || pendingSeek.has_value() || (! atEnd && ! queue.isFull()); });

            if (exitRequested)
                return;

            // Read together with the seek target, so that the frame found carries the number of
            // its own seek.
            frameGeneration = generation;
            seekTarget = pendingSeek;
            pendingSeek.reset();
        }

        if (seekTarget.has_value())
        {
            skippedStretch = 0.0;

            // The picture at the new position is always shown, late or not.
            if (decoder->seek (*seekTarget))
                publish (frameGeneration);
            else
                markEnd (frameGeneration);

            continue;
        }

        if (! decoder->nextFrame())
        {
            markEnd (frameGeneration);
            continue;
        }

        // The stretch is tested before the frame is added: at 0.04 s a frame, seven late ones are
        // skipped (0.28 s) and the eighth is shown.
        if (isLate() && skippedStretch < maximumSkippedStretch)
        {
            skippedStretch += decoder->getFrameDuration();
            ++droppedFrames;
            ++skippedLateFrames;
            continue;
        }

        skippedStretch = 0.0;
        publish (frameGeneration);
    }
}
