/*
 * Drives a LinuxVideoComponent on the message thread and checks its position, its reports and the
 * pixels it shows. Most tests load a generated video whose frames carry a readable counter, so the
 * picture itself tells which frame is on screen. Playback, new pictures and reports move on while
 * the message loop runs, so a test acts, pumps the loop until a condition holds, and then
 * compares. The last test needs no video and checks the placement arithmetic alone.
 */
#include "platform/video/LinuxVideoComponent.h"

#include "support/MediaFixtures.h"
#include "support/MessageLoop.h"
#include "support/NamedPipe.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using testmedia::CountingVideo;

// The tests below count on this one having 25 frames a second: 2 s by default, 0.48 s when made
// with 12 frames and 10 s with 250.
const CountingVideo& countingH264() { return testmedia::countingVideos()[0]; }

/** Records the playback reports with the position each one saw. */
struct ReportLog
{
    // Takes over both callbacks of the video and leaves its own address in them. The log must
    // therefore stay where it is, and the message loop must not deliver a report after it has
    // gone.
    explicit ReportLog (LinuxVideoComponent& video)
    {
        video.onPlaybackStarted = [this, &video] { record ("started", video); };
        video.onPlaybackStopped = [this, &video] { record ("stopped", video); };
    }

    // Adds one entry to each of the three lists, so the same index in all of them is the same
    // report. Position and flag are read while the report is being handled, which shows what a
    // listener would see at that moment.
    void record (const std::string& name, const LinuxVideoComponent& video)
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        events.push_back (name);
        positions.push_back (video.getPlayPosition());
        playingFlags.push_back (video.isPlaying());
    }

    std::vector<std::string> events;
    std::vector<double> positions;
    std::vector<bool> playingFlags;
};

// Reads the number out of the pixels, so it checks the picture independently of the frame time the
// component states.
int shownCounter (const LinuxVideoComponent& video)
{
    return testmedia::readVideoFrameCounter (video.getCurrentFrame());
}

/** Waits until the picture for the current position is on screen. */
bool pumpUntilShowing (const LinuxVideoComponent& video, const CountingVideo& counting, int frame)
{
    // Compares times and not pixels, which is why callers read the counter afterwards. The margin
    // of 2 ms is far below the 40 ms between frames at 25 a second, so a neighbouring frame cannot
    // pass for the wanted one.
    return pumpUntil ([&] { return std::abs (video.getCurrentFrameTime() - testmedia::countingFrameTime (counting, frame)) < 0.002; });
}

juce::URL urlOf (const juce::File& file)
{
    return juce::URL (file);
}
} // namespace

TEST (LinuxVideoComponent, LoadOpensOrSaysWhyAndAlwaysClosesThePreviousVideo)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto good = testmedia::makeCountingVideo (folder, countingH264());
    const auto text = folder.getChildFile ("notes.mp4");
    text.replaceWithText ("not a video");
    const auto sound = folder.getChildFile ("sound.mp4");
    ASSERT_TRUE (testmedia::runFfmpeg ({ "-f", "lavfi", "-i", "sine=duration=0.3", "-c:a", "aac", sound.getFullPathName() }));

    // Loading runs on the message thread: a pipe waited on would freeze it.
    const NamedPipe pipe (folder.getChildFile ("pipe.mp4"));
    ASSERT_TRUE (pipe.isValid());

    struct Case
    {
        const char* name;
        juce::URL url;
        const char* error; // nullptr: opens
    };

    // Each load follows the one above it, so every failure closes an open
    // video and every success replaces one.
    const Case cases[] = {
        { "video", urlOf (good), nullptr },
        { "missing file", urlOf (folder.getChildFile ("missing.mp4")), "File not found" },
        { "video again", urlOf (good), nullptr },
        { "text file named .mp4", urlOf (text), "Invalid file format" },
        { "video once more", urlOf (good), nullptr },
        { "sound only", urlOf (sound), "Unsupported stream" },
        { "video before a pipe", urlOf (good), nullptr },
        { "named pipe named .mp4", urlOf (pipe.getFile()), "Invalid file format" },
        { "web address", juce::URL ("https://example.com/clip.mp4"), "File not found" },
        { "video before a folder", urlOf (good), nullptr },
        { "folder", urlOf (folder), "This is a folder, not a file" },
        { "video a last time", urlOf (good), nullptr },
        { "the same video replaces itself", urlOf (good), nullptr },
    };

    LinuxVideoComponent video;
    ReportLog log (video);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Moves away from the start where a video is open, so that the position of 0 checked after
        // the load shows that loading rewinds. In the first round, and after a failed load,
        // nothing is open and the call must do no harm.
        video.setPlayPosition (1.0);

        const auto result = video.load (c.url);

        if (c.error == nullptr)
        {
            ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_TRUE (video.isVideoOpen());
            // juce::URL's == compares empty post data with a null memcmp.
            EXPECT_EQ (video.getVideoURL().toString (true), c.url.toString (true));
            EXPECT_NEAR (video.getVideoDuration(), 2.0, 0.001);
            EXPECT_EQ (video.getVideoNativeSize(), juce::Rectangle<int> (160, 120));
            EXPECT_EQ (shownCounter (video), 0);
        }
        else
        {
            EXPECT_EQ (result.getErrorMessage(), c.error);
            EXPECT_FALSE (video.isVideoOpen());
            EXPECT_TRUE (video.getVideoURL().isEmpty());
            EXPECT_EQ (video.getVideoDuration(), 0.0);
            EXPECT_TRUE (video.getVideoNativeSize().isEmpty());
            EXPECT_FALSE (video.getCurrentFrame().isValid());

            video.play(); // nothing to play
        }

        EXPECT_FALSE (video.isPlaying());
        EXPECT_EQ (video.getPlayPosition(), 0.0);
    }

    // A report queued by any of the loads or by play() with nothing open would arrive during this
    // wait, so the empty log is checked only afterwards.
    pumpMessages (50);
    EXPECT_TRUE (log.events.empty());
    // Opening a pipe for reading normally blocks until a writer comes, so the load has to turn it
    // down without opening it.
    EXPECT_FALSE (pipe.wasOpenedForReading());

    video.setAudioVolume (0.0f);
    EXPECT_EQ (video.getAudioVolume(), 0.0f);
}

TEST (LinuxVideoComponent, PlayingToTheEndReportsStartedThenStoppedAtPositionZero)
{
    const auto folder = testmedia::makeScratchFolder();

    struct Case
    {
        const char* name;
        juce::File file;
        double duration;
    };

    // A file that opens as a video but holds no picture: its duration is 0, yet playing it must
    // still give one started and one stopped report.
    const auto noFrames = folder.getChildFile ("no-frames.avi");
    ASSERT_TRUE (testmedia::runFfmpeg ({ "-f", "lavfi", "-i", "color=s=160x120:d=0.2", "-frames:v", "0", "-c:v", "mpeg4", noFrames.getFullPathName() }));

    const Case cases[] = {
        { "twelve frames", testmedia::makeCountingVideo (folder, countingH264(), 12), 0.48 },
        { "no frames at all", noFrames, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LinuxVideoComponent video;
        ReportLog log (video);
        ASSERT_TRUE (video.load (urlOf (c.file)).wasOk());
        EXPECT_NEAR (video.getVideoDuration(), c.duration, 0.001);

        video.play();
        EXPECT_TRUE (video.isPlaying());

        // The picture on screen never runs ahead of the clock.
        bool ahead = false;
        ASSERT_TRUE (pumpUntil ([&]
                                {
                                    // Looked at on each turn of the loop and kept once true. The
                                    // isPlaying() guard matters at the end: the position is back
                                    // at 0 while a late picture, say the one at 0.44 s, can still
                                    // be on screen and would count as ahead.
                                    ahead = ahead || (video.isPlaying() && video.getCurrentFrameTime() > video.getPlayPosition() + 1.0e-9);
                                    return log.events.size() >= 2;
                                }));
        EXPECT_FALSE (ahead);

        EXPECT_EQ (log.events, (std::vector<std::string> { "started", "stopped" }));
        // The rewind and the end of playing come before the report, so a listener to "stopped"
        // already sees position 0 and may play again from there.
        EXPECT_EQ (log.positions[1], 0.0);
        EXPECT_FALSE (log.playingFlags[1]);
        EXPECT_FALSE (video.isPlaying());
        EXPECT_EQ (video.getPlayPosition(), 0.0);

        if (c.duration > 0.0)
        {
            EXPECT_GT (video.getPresentedFrameCount(), 1);
            // The first picture has to be brought back after the rewind, so it is waited for; the
            // file without frames has none to wait for.
            EXPECT_TRUE (pumpUntilShowing (video, countingH264(), 0));
            EXPECT_EQ (shownCounter (video), 0);
        }

        // Leaves time for a second "stopped" to turn up, which must not happen.
        pumpMessages (50);
        EXPECT_EQ (log.events.size(), 2u);
    }
}

TEST (LinuxVideoComponent, ADamagedVideoPlaysTheFramesThereAreAndEndsWithTheLast)
{
    // Its index, at the front, states 10 s; the file is cut at a fifth.
    const auto folder = testmedia::makeScratchFolder();
    const auto counted = testmedia::makeCountingVideo (folder, countingH264(), 250);
    const auto indexFirst = folder.getChildFile ("index-first.mp4");
    // The streams are copied and only the index moves to the front. At the end of the file it
    // would be lost with the cut below, and the video could not state its length.
    ASSERT_TRUE (testmedia::runFfmpeg ({ "-i", counted.getFullPathName(), "-c", "copy", "-movflags", "+faststart", indexFirst.getFullPathName() }));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (indexFirst.loadFileAsData (bytes));
    const auto cut = folder.getChildFile ("cut.mp4");
    ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 5));

    LinuxVideoComponent video;
    ReportLog log (video);
    ASSERT_TRUE (video.load (urlOf (cut)).wasOk());
    EXPECT_NEAR (video.getVideoDuration(), 10.0, 0.05);

    video.play();
    double furthest = 0.0;
    int lastShown = -1;
    ASSERT_TRUE (pumpUntil ([&]
                            {
                                // Sampled only while playing, because the end sets the position
                                // back to 0 and would hide how far it came. Both maxima keep the
                                // furthest point seen.
                                if (video.isPlaying())
                                {
                                    furthest = std::max (furthest, video.getPlayPosition());
                                    lastShown = std::max (lastShown, shownCounter (video));
                                }
                                return log.events.size() >= 2;
                            },
                            60000));

    EXPECT_EQ (log.events, (std::vector<std::string> { "started", "stopped" }));
    EXPECT_EQ (video.getPlayPosition(), 0.0);
    EXPECT_GT (lastShown, 10);

    // Ended with the picture, near 2 s, long before the 10 s stated (the
    // margin is for a machine too busy to run the timer in time).
    EXPECT_LT (furthest, 6.0);
    // A frame is due at its number divided by 25, so if the last one shown were 49, the clock must
    // have passed 1.96 s.
    EXPECT_GT (furthest, lastShown / 25.0);
}

TEST (LinuxVideoComponent, StopPausesWhereItIsAndEachChangeIsReportedOnce)
{
    const auto folder = testmedia::makeScratchFolder();
    LinuxVideoComponent video;
    ReportLog log (video);
    ASSERT_TRUE (video.load (urlOf (testmedia::makeCountingVideo (folder, countingH264()))).wasOk());

    video.stop(); // not playing: no report
    video.play();
    video.play();
    // Running the loop here also lets the "started" report be handled while the video still plays.
    // Stopping straight after play() would have it recorded with a playing flag of false.
    ASSERT_TRUE (pumpUntil ([&] { return video.getPlayPosition() > 0.1; }));
    video.stop();
    video.stop();

    const auto paused = video.getPlayPosition();
    EXPECT_GT (paused, 0.1);
    EXPECT_LT (paused, 2.0);
    pumpMessages (100);
    // Exact equality is meant: while paused the position must not creep at all, even with the loop
    // running.
    EXPECT_EQ (video.getPlayPosition(), paused);

    // The picture shown is the one at the paused position.
    const auto frame = testmedia::countingFrameAt (countingH264(), paused);
    ASSERT_TRUE (pumpUntilShowing (video, countingH264(), frame));
    EXPECT_EQ (shownCounter (video), frame);

    video.play();
    ASSERT_TRUE (pumpUntil ([&] { return video.getPlayPosition() > paused + 0.05; }));
    video.stop();
    // The last "stopped" has to be delivered before the lists are compared.
    pumpMessages (20);

    EXPECT_EQ (log.events, (std::vector<std::string> { "started", "stopped", "started", "stopped" }));
    EXPECT_EQ (log.playingFlags, (std::vector<bool> { true, false, true, false }));
}

TEST (LinuxVideoComponent, SetPlayPositionShowsTheFrameAtThatTime)
{
    // Jumps forwards and backwards, with both ends passed: -3.0 is held at 0 and 10.0 at the
    // duration. For a 2 s video at 25 frames a second, 0.04 is the start of frame 1 and 1.96 that
    // of the last frame, 49.
    const double targets[] = { 1.0, 0.3, 1.96, 0.04, -3.0, 0.7, 10.0, 1.22 };
    const auto folder = testmedia::makeScratchFolder();

    for (const auto& counting : { testmedia::countingVideos()[0], testmedia::countingVideos()[2], testmedia::countingVideos()[3] })
    {
        SCOPED_TRACE (counting.fileName);
        LinuxVideoComponent video;
        ASSERT_TRUE (video.load (urlOf (testmedia::makeCountingVideo (folder, counting))).wasOk());
        const auto duration = video.getVideoDuration();

        for (const auto target : targets)
        {
            SCOPED_TRACE ("target " + std::to_string (target));
            video.setPlayPosition (target);

            const auto expectedPosition = juce::jlimit (0.0, duration, target);
            EXPECT_DOUBLE_EQ (video.getPlayPosition(), expectedPosition);

            const auto frame = testmedia::countingFrameAt (counting, expectedPosition);
            ASSERT_TRUE (pumpUntilShowing (video, counting, frame));
            EXPECT_EQ (shownCounter (video), frame);
        }

        // A burst of moves shows only the last one's picture.
        const auto shownBefore = video.getPresentedFrameCount();
        // The loop does not run between these moves, so the next picture presented must already be
        // the one for 0.6; a picture for 1.5, 0.2 or 1.0 would mean that outdated requests are
        // still served.
        for (const auto target : { 1.5, 0.2, 1.0, 0.6 })
            video.setPlayPosition (target);

        ASSERT_TRUE (pumpUntil ([&] { return video.getPresentedFrameCount() > shownBefore; }));
        EXPECT_EQ (shownCounter (video), testmedia::countingFrameAt (counting, 0.6));
    }
}

TEST (LinuxVideoComponent, PaintsThePictureFittedWithBlackBars)
{
    const auto folder = testmedia::makeScratchFolder();
    LinuxVideoComponent video;
    ASSERT_TRUE (video.load (urlOf (testmedia::makeCountingVideo (folder, countingH264()))).wasOk());
    video.setPlayPosition (5 / 25.0);
    ASSERT_TRUE (pumpUntilShowing (video, countingH264(), 5));

    struct Case
    {
        int width, height;
        juce::Rectangle<int> picture; // where the 4:3 picture lands
    };

    const Case cases[] = {
        { 200, 100, { 33, 0, 134, 100 } },  // bars left and right
        { 160, 300, { 0, 90, 160, 120 } },  // bars above and below
        { 320, 240, { 0, 0, 320, 240 } },   // scaled up, no bars
        { 80, 60, { 0, 0, 80, 60 } },       // scaled down, no bars
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        video.setSize (c.width, c.height);

        juce::Image canvas (juce::Image::ARGB, c.width, c.height, true);
        {
            juce::Graphics g (canvas);
            g.fillAll (juce::Colours::green); // anything not painted stays green
            video.paintEntireComponent (g, false);
        }

        // Pixels are read 2 in from the edge, so rounding there does not matter: a 4:3 picture 100
        // high is 133.3 wide, listed as 134 above, while the frame itself is 133 wide.
        const auto inner = c.picture.reduced (2);
        EXPECT_EQ (testmedia::readVideoFrameCounter (canvas, inner), 5);

        // The picture's bottom half is red; everything outside it is black.
        const auto red = canvas.getPixelAt (inner.getCentreX(), inner.getBottom() - 2);
        EXPECT_GT (red.getRed(), 200);
        EXPECT_LT (red.getGreen(), 60);

        // Candidates for the bars; those inside the picture are skipped. At 200 x 100 the first
        // three lie in the side bars and (100, 0) is in the picture, while at 320 x 240 all four
        // are skipped.
        for (const auto& point : { juce::Point<int> (0, 0), { c.width - 1, c.height - 1 }, { 0, c.height / 2 }, { c.width / 2, 0 } })
        {
            if (c.picture.contains (point))
                continue;

            SCOPED_TRACE ("outside at " + point.toString());
            EXPECT_EQ (canvas.getPixelAt (point.x, point.y), juce::Colour (juce::Colours::black));
        }
    }

    video.closeVideo();
    juce::Image empty (juce::Image::ARGB, 40, 30, true);
    {
        juce::Graphics g (empty);
        video.setSize (40, 30);
        video.paintEntireComponent (g, false);
    }
    // The image starts out transparent, so opaque black here proves that the component paints its
    // whole area even with no video open.
    EXPECT_EQ (empty.getPixelAt (20, 15), juce::Colour (juce::Colours::black));
}

TEST (LinuxVideoComponent, APortraitVideoFromAPhoneIsShownUpright)
{
    // Stored as 160 x 90 frames with a quarter turn clockwise in its
    // display matrix, as a phone held upright records.
    const auto folder = testmedia::makeScratchFolder();
    LinuxVideoComponent video;
    // Set before loading, so that the first picture is already made for this size and can be
    // checked without running the loop.
    video.setSize (320, 180);
    ASSERT_TRUE (video.load (urlOf (testmedia::makeTurnedVideo (folder, 270))).wasOk());
    EXPECT_EQ (video.getVideoNativeSize(), juce::Rectangle<int> (90, 160));

    const auto picture = LinuxVideoComponent::fitPicture ({ 90, 160 }, video.getLocalBounds());
    // The height decides: 180 high gives 180 * 90 / 160 = 101.25, so 101 wide, and the 219 columns
    // left over put it at 109.
    EXPECT_EQ (picture, juce::Rectangle<int> (109, 0, 101, 180));

    // Paused and playing: the first picture and those the decode thread makes.
    for (const bool playing : { false, true })
    {
        SCOPED_TRACE (playing ? "playing" : "paused");
        if (playing)
        {
            video.play();
            // Waits for several presented pictures, so that the one checked after stop() was made
            // during playback and is not the first one from loading.
            ASSERT_TRUE (pumpUntil ([&] { return video.getPresentedFrameCount() >= 3; }));
            video.stop();
        }

        EXPECT_EQ (video.getCurrentFrame().getBounds(), picture.withZeroOrigin());

        juce::Image canvas (juce::Image::ARGB, 320, 180, true);
        {
            juce::Graphics g (canvas);
            video.paintEntireComponent (g, false);
        }

        const auto colourAt = [&] (int x, int y) { return testmedia::turnedVideoColour (canvas.getPixelAt (x, y)); };
        const auto inner = picture.reduced (8);
        // Each corner has a colour of its own, so a turn the wrong way, a missing turn or a
        // mirrored picture puts at least one letter in the wrong place. The points lie 8 pixels in
        // from the edges, clear of blending there.
        EXPECT_EQ (colourAt (inner.getX(), inner.getY()), 'w');
        EXPECT_EQ (colourAt (inner.getRight(), inner.getY()), 'r');
        EXPECT_EQ (colourAt (inner.getX(), inner.getBottom()), 'b');
        EXPECT_EQ (colourAt (inner.getRight(), inner.getBottom()), 'g');
        // The picture covers columns 109 to 209, so 50 and 270 are in the left and right bars.
        EXPECT_EQ (canvas.getPixelAt (50, 90), juce::Colour (juce::Colours::black));
        EXPECT_EQ (canvas.getPixelAt (270, 90), juce::Colour (juce::Colours::black));
    }
}

TEST (LinuxVideoComponent, ClosingReplacingOrDeletingWhilePlayingStopsCleanly)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto first = testmedia::makeCountingVideo (folder, countingH264());
    const auto second = testmedia::makeCountingVideo (folder, testmedia::countingVideos()[2]);

    struct Case
    {
        const char* name;
        // Takes the owning pointer by reference, so that a case can delete the component itself
        // and leave null behind for the checks.
        std::function<void (std::unique_ptr<LinuxVideoComponent>&)> action;
        std::vector<std::string> expectedEvents;
        bool openAfter;
    };

    // Closing and both kinds of load report the stop, even when the new video fails to open;
    // deleting reports nothing more, since nobody is left to ask about it.
    const Case cases[] = {
        { "close", [] (auto& video) { video->closeVideo(); }, { "started", "stopped" }, false },
        { "load another", [&] (auto& video) { EXPECT_TRUE (video->load (urlOf (second)).wasOk()); }, { "started", "stopped" }, true },
        { "fail to load another", [&] (auto& video) { EXPECT_TRUE (video->load (urlOf (folder)).failed()); }, { "started", "stopped" }, false },
        { "delete", [] (auto& video) { video.reset(); }, { "started" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Declared before the component, because its callbacks write here and must not outlive the
        // list.
        std::vector<std::string> events;
        auto video = std::make_unique<LinuxVideoComponent>();
        video->onPlaybackStarted = [&events] { events.push_back ("started"); };
        video->onPlaybackStopped = [&events] { events.push_back ("stopped"); };

        ASSERT_TRUE (video->load (urlOf (first)).wasOk());
        video->play();
        // Acts only once playback is well under way, with the first report delivered and more than
        // two pictures presented, so each action meets a component that is busy decoding.
        ASSERT_TRUE (pumpUntil ([&] { return ! events.empty() && video->getPresentedFrameCount() > 2; }));

        c.action (video);
        pumpMessages (100);

        EXPECT_EQ (events, c.expectedEvents);
        if (video != nullptr)
        {
            EXPECT_EQ (video->isVideoOpen(), c.openAfter);
            EXPECT_FALSE (video->isPlaying());
            EXPECT_EQ (video->getPlayPosition(), 0.0);
        }
    }

    // Reports still queued when the component goes are never delivered.
    bool reported = false;
    {
        LinuxVideoComponent video;
        video.onPlaybackStarted = [&reported] { reported = true; };
        ASSERT_TRUE (video.load (urlOf (first)).wasOk());
        // The loop has not run since play(), so the report is still waiting when the component is
        // destroyed at the end of this scope. The flag lives outside it, so a late delivery would
        // show.
        video.play();
    }
    pumpMessages (50);
    EXPECT_FALSE (reported);
}

TEST (LinuxVideoComponent, FramesAreMadeAtThePicturesSizeAndPaintedAsTheyAre)
{
    const auto folder = testmedia::makeScratchFolder();
    LinuxVideoComponent video;
    video.setSize (320, 300); // the 4:3 picture takes (0, 30, 320, 240)
    ASSERT_TRUE (video.load (urlOf (testmedia::makeCountingVideo (folder, countingH264()))).wasOk());

    // The loop has not run since the load, so load() itself makes the first picture, already at
    // its size on screen and not at the native 160 x 120.
    EXPECT_EQ (video.getCurrentFrame().getBounds(), juce::Rectangle<int> (320, 240));
    EXPECT_EQ (video.getCurrentFrame().getFormat(), juce::Image::RGB);
    EXPECT_EQ (shownCounter (video), 0);

    // Painting copies the picture unchanged, pixel for pixel.
    const auto paintAndCompare = [&video] (juce::Rectangle<int> area)
    {
        juce::Image canvas (juce::Image::ARGB, video.getWidth(), video.getHeight(), true);
        {
            juce::Graphics g (canvas);
            video.paintEntireComponent (g, false);
        }

        const auto frame = video.getCurrentFrame();
        // The comparison by pixel makes sense only when frame and area are equally large; a scaled
        // picture would differ nearly everywhere. The loop does not run between painting and this
        // read, so both concern the same frame.
        ASSERT_EQ (frame.getBounds(), area.withZeroOrigin());
        int different = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                different += canvas.getPixelAt (area.getX() + x, area.getY() + y) != frame.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (different, 0);

        // Every bar around it is black.
        for (const auto& point : { juce::Point<int> (0, 0), { video.getWidth() - 1, video.getHeight() - 1 } })
        {
            if (! area.contains (point))
            {
                EXPECT_EQ (canvas.getPixelAt (point.x, point.y), juce::Colour (juce::Colours::black));
            }
        }
    };
    paintAndCompare ({ 0, 30, 320, 240 });

    // Resized while playing: the next frames come at the new size, and the
    // old picture is drawn scaled until then.
    video.play();
    ASSERT_TRUE (pumpUntil ([&] { return video.getPresentedFrameCount() > 3; }));
    video.setSize (200, 100); // the picture takes (33, 0, 133, 100)
    {
        juce::Image canvas (juce::Image::ARGB, 200, 100, true);
        juce::Graphics g (canvas);
        video.paintEntireComponent (g, false);
        // Read before the loop runs again, so the picture is still the one made for 320 x 240,
        // drawn into the new area. Which frame it is depends on timing, so the counter only has to
        // be readable. The area is the picture's, 2 pixels in on each side.
        EXPECT_GE (testmedia::readVideoFrameCounter (canvas, { 35, 2, 129, 96 }), 0);
    }
    ASSERT_TRUE (pumpUntil ([&] { return video.getCurrentFrame().getBounds() == juce::Rectangle<int> (133, 100); }));
    video.stop();
    // Lets anything still on its way from playback arrive, so that the frame number and count
    // taken below stay put until the next resize.
    pumpMessages (20);
    paintAndCompare ({ 33, 0, 133, 100 });

    // Resized while paused: the picture on screen is made again, the same
    // frame at the new size.
    const auto shown = shownCounter (video);
    const auto presented = video.getPresentedFrameCount();
    video.setSize (160, 300);
    ASSERT_TRUE (pumpUntil ([&] { return video.getCurrentFrame().getBounds() == juce::Rectangle<int> (160, 120); }));
    EXPECT_EQ (shownCounter (video), shown);
    // One resize while paused costs exactly one new picture, and the paused position keeps the
    // frame number the same.
    EXPECT_EQ (video.getPresentedFrameCount(), presented + 1);
    EXPECT_FALSE (video.isPlaying());
    paintAndCompare ({ 0, 90, 160, 120 });
}

TEST (LinuxVideoComponent, FitPicturePlacesTheVideoInWholePixels)
{
    // Width and height alone mean an origin of 0, 0. In 908 x 492 the height decides: 492 * 16 / 9
    // = 874.67 is rounded to 875, and half of the 33 columns left over is cut to 16. The bounds'
    // own origin is added, as in 20 + (300 - 120) / 2 = 110. An empty video or empty bounds give
    // an empty rectangle, while a very flat video keeps at least one row: 4000 x 10 in 100 x 100
    // would be 0.25 high and becomes 1.
    const struct
    {
        juce::Rectangle<int> native, bounds, expected;
    } cases[] = {
        { { 1920, 1080 }, { 0, 0, 1280, 720 }, { 0, 0, 1280, 720 } },
        { { 1920, 1080 }, { 0, 0, 908, 492 }, { 16, 0, 875, 492 } },
        { { 160, 120 }, { 0, 0, 200, 100 }, { 33, 0, 133, 100 } },
        { { 160, 120 }, { 10, 20, 160, 300 }, { 10, 110, 160, 120 } },
        { { 160, 120 }, {}, {} },
        { {}, { 0, 0, 100, 100 }, {} },
        { { 4000, 10 }, { 0, 0, 100, 100 }, { 0, 49, 100, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.native.toString() + " in " + c.bounds.toString());
        EXPECT_EQ (LinuxVideoComponent::fitPicture (c.native, c.bounds), c.expected);
    }
}
