/*
 * Runs the same calls and checks on the real video component and on the fake one, through their
 * common VideoBackend interface. Each goes through loading, moving, playing, stopping and a failed
 * load, while a list collects the callbacks it makes. The message loop is run between steps
 * because the callbacks arrive through it.
 */
#include "platform/video/LinuxVideoComponent.h"

#include "support/FakeVideoBackend.h"
#include "support/MediaFixtures.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

// The fake stands in for the real component in the video player's tests, so
// both must keep the same contract.
TEST (VideoBackend, RealAndFakeKeepTheSameContract)
{
    const auto folder = testmedia::makeScratchFolder();
    const juce::URL video (testmedia::makeCountingVideo (folder, testmedia::countingVideos()[0]));
    const juce::URL missing (folder.getChildFile ("missing.mp4"));

    LinuxVideoComponent real;
    FakeVideoBackend fake;

    for (auto* backend : { static_cast<VideoBackend*> (&real), static_cast<VideoBackend*> (&fake) })
    {
        SCOPED_TRACE (backend == &real ? "real" : "fake");
        std::vector<std::string> events;
        backend->onPlaybackStarted = [&events] { events.push_back ("started"); };
        backend->onPlaybackStopped = [&events] { events.push_back ("stopped"); };

        // Set in both passes, though it steers the fake alone.
        fake.nextLoadResult = juce::Result::ok();
        ASSERT_TRUE (backend->load (video).wasOk());
        EXPECT_EQ (backend->getVideoURL().toString (true), video.toString (true));
        EXPECT_NEAR (backend->getVideoDuration(), 2.0, 0.001);

        // Positions outside the video are held to its ends: 5.0 becomes the duration, about 2.0,
        // and -1.0 becomes 0.
        backend->setPlayPosition (5.0);
        EXPECT_DOUBLE_EQ (backend->getPlayPosition(), backend->getVideoDuration());
        backend->setPlayPosition (-1.0);
        EXPECT_EQ (backend->getPlayPosition(), 0.0);

        backend->play();
        backend->play();
        EXPECT_TRUE (backend->isPlaying());
        EXPECT_TRUE (events.empty()); // reports are posted, never made inside the call
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        backend->stop();
        backend->play();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);

        // A playing video that fails to be replaced is closed and stops.
        fake.nextLoadResult = juce::Result::fail (VideoBackend::fileNotFoundText);
        EXPECT_EQ (backend->load (missing).getErrorMessage(), "File not found");
        EXPECT_FALSE (backend->isVideoOpen());
        EXPECT_FALSE (backend->isPlaying());
        EXPECT_TRUE (backend->getVideoURL().isEmpty());
        EXPECT_EQ (backend->getPlayPosition(), 0.0);
        EXPECT_EQ (backend->getVideoDuration(), 0.0);

        backend->play();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        // The doubled play gives one "started". The stop and play that follow give "stopped" and
        // "started", and the failed load gives the last "stopped". Playing with no video open adds
        // nothing.
        EXPECT_EQ (events, (std::vector<std::string> { "started", "stopped", "started", "stopped" }));
    }
}
