/*
 * Checks how far VideoDecodeThread decodes ahead, in what order it hands frames over and when it
 * counts as filled. Each test opens a decoder on a generated video, moves it into the thread and
 * leaves the clock stopped, so that only the test takes frames out. The callback counts queued
 * frames from the other thread through an atomic, and the tests wait on that count.
 */
#include "platform/video/VideoDecodeThread.h"

#include "support/MediaFixtures.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
/** Waits for `condition` with a generous deadline. */
template <typename Condition>
bool waitFor (Condition condition)
{
    // Polls every 2 ms and gives up after 20 seconds, so a thread that gets stuck fails the test
    // instead of hanging it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}
} // namespace

TEST (VideoDecodeThread, DecodesAheadAsFarAsItsDepthAllows)
{
    // 25 fps, frames made 160 x 120 in RGB: 57,600 bytes each.
    struct Case
    {
        const char* name;
        VideoDecodeThread::QueueDepth depth;
        size_t capacity;
    };

    constexpr size_t mebibyte = 1 << 20;
    // One second at 25 fps is 25 frames, or 1,440,000 bytes, well inside 8 MiB; a fifth of a
    // second is 5. One MiB holds 1,048,576 / 57,600 = 18 whole frames. 100,000 bytes hold just
    // one, so the minimum of 4 wins.
    const Case cases[] = {
        { "a second of video", { 1.0, 8 * mebibyte, 4 }, 25 },
        { "a fifth of a second", { 0.2, 8 * mebibyte, 2 }, 5 },
        { "as much as a mebibyte holds", { 1.0, mebibyte, 4 }, 18 },
        { "never fewer than the minimum", { 1.0, 100000, 4 }, 4 },
    };

    const auto& counting = testmedia::countingVideos()[0];
    const auto file = testmedia::makeCountingVideo (testmedia::makeScratchFolder(), counting);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto decoder = std::make_unique<VideoDecoder>();
        // The format has to be set before the capacity is read, since the byte counts above assume
        // three bytes a pixel.
        decoder->setImageFormat (juce::Image::RGB);
        ASSERT_TRUE (decoder->open (file).wasOk());

        PlaybackClock stopped;
        std::atomic<int> queued { 0 };
        // The counter is declared before the thread, so it is destroyed after it and outlives the
        // callback that refers to it.
        VideoDecodeThread thread (std::move (decoder), stopped, [&queued] { ++queued; }, c.depth);

        EXPECT_EQ (thread.getQueueCapacity(), c.capacity);
        ASSERT_TRUE (waitFor ([&] { return queued.load() == static_cast<int> (c.capacity); }));
        EXPECT_TRUE (thread.isFilled());

        // The frames wait in order, each taken makes room for the next.
        for (int index = 0; index < static_cast<int> (c.capacity) + 3; ++index)
        {
            // The count is of frames queued since the start, not of those waiting now, so a count
            // above index means that frame index has been queued.
            ASSERT_TRUE (waitFor ([&] { return queued.load() > index; }));
            // The time -1.0 lies before the first frame, yet with true the next waiting frame is
            // expected, whatever its time.
            const auto frame = thread.takeFrameDue (-1.0, true);
            ASSERT_TRUE (frame.has_value());
            EXPECT_EQ (testmedia::readVideoFrameCounter (frame->image), index);
            EXPECT_EQ (frame->image.getFormat(), juce::Image::RGB);
        }

        EXPECT_EQ (thread.getDroppedFrameCount(), 0);
    }
}

TEST (VideoDecodeThread, LargerFramesMakeTheQueueShorter)
{
    auto decoder = std::make_unique<VideoDecoder>();
    decoder->setImageFormat (juce::Image::RGB);
    ASSERT_TRUE (decoder->open (testmedia::makeCountingVideo (testmedia::makeScratchFolder(), testmedia::countingVideos()[0])).wasOk());

    PlaybackClock stopped;
    std::atomic<int> queued { 0 };
    VideoDecodeThread thread (std::move (decoder), stopped, [&queued] { ++queued; }, { 1.0, 1 << 20, 2 });
    EXPECT_EQ (thread.getQueueCapacity(), 18u);
    ASSERT_TRUE (waitFor ([&] { return queued.load() == 18; }));

    // 320 x 240: 230,400 bytes a frame, four to the mebibyte. The new size
    // applies from the next frame converted.
    thread.setImageSize ({ 320, 240 });
    ASSERT_TRUE (thread.takeFrameDue (-1.0, true).has_value());
    ASSERT_TRUE (waitFor ([&] { return thread.getQueueCapacity() == 4u; }));

    // The frames already queued stay; the next ones come at the new size,
    // none lost on the way.
    for (int index = 1; index < 22; ++index)
    {
        // Frame 0 is already taken. Frames 1 to 17 were converted at 160 x 120 before the change,
        // and frames 18 to 21 come at 320 x 240.
        ASSERT_TRUE (waitFor ([&] { return queued.load() > index; }));
        const auto frame = thread.takeFrameDue (-1.0, true);
        ASSERT_TRUE (frame.has_value());
        EXPECT_EQ (testmedia::readVideoFrameCounter (frame->image), index);
        EXPECT_EQ (frame->image.getWidth(), index < 18 ? 160 : 320);
    }
}

TEST (VideoDecodeThread, IsFilledOnceThePictureEndsBeforeTheQueueIsFull)
{
    // Ten frames, room for a second of them: the end fills it.
    const auto& counting = testmedia::countingVideos()[0];
    auto decoder = std::make_unique<VideoDecoder>();
    ASSERT_TRUE (decoder->open (testmedia::makeCountingVideo (testmedia::makeScratchFolder(), counting, 10)).wasOk());

    PlaybackClock stopped;
    std::atomic<int> queued { 0 };
    VideoDecodeThread thread (std::move (decoder), stopped, [&queued] { ++queued; }, { 1.0, 8 << 20, 4 });
    ASSERT_EQ (thread.getQueueCapacity(), 25u);

    // Ten frames cannot fill 25 places, so this turns true only because the decoder has reached
    // the end.
    ASSERT_TRUE (waitFor ([&] { return thread.isFilled(); }));
    EXPECT_EQ (queued.load(), 10);
    EXPECT_GE (thread.getEndTime(), 0.0);
}
