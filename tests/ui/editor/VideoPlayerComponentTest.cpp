/*
 * Tests a video player as the hub between a video backend, the timeline, the music and the
 * editor's delegate. Most tests give it a fake backend and compare two text logs: what the backend
 * was asked and what the delegate was told. Changes of the playback state come back through the
 * message loop, so the tests pump messages until a condition holds instead of checking at once.
 * The last two tests work with real video files made on the spot, one to play a clip to its end
 * and one to save pictures.
 */
#include "ui/editor/VideoPlayerComponent.h"

#include "platform/video/LinuxVideoComponent.h"
#include "ui/look/Palette.h"

#include "support/AppLook.h"
#include "support/ArrangedMusic.h"
#include "support/EditorFixtures.h"
#include "support/FakeVideoBackend.h"
#include "support/Gallery.h"
#include "support/MediaFixtures.h"
#include "support/MessageLoop.h"
#include "support/VideoFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using Calls = std::vector<std::string>;

/** Remembers every call of the player, in order, as text. */
struct RecordingPlayerDelegate final : public VideoPlayerComponentDelegate
{
    void importVideoRequested() override { calls.push_back ("import"); }
    void vevirAzidavavRequested() override { calls.push_back ("package"); }
    void exportRequested() override { calls.push_back ("export"); }
    void saveProjectRequested() override { calls.push_back ("save"); }
    // The time is written with two decimals, so a report at 0.004 s still reads as 0.00.
    void playbackStateChanged (bool playing, float seconds) override
    {
        calls.push_back ((playing ? "playing at " : "stopped at ") + juce::String (seconds, 2).toStdString());
    }
    // A null view is written as none, so the text shows whether the pointer came through.
    void removeSectionRequested (SectionView* view, bool askFirst) override
    {
        calls.push_back (std::string ("remove ") + (view != nullptr ? "view" : "none") + (askFirst ? " ask" : ""));
    }
    void sectionsChanged (bool moved) override { calls.push_back (moved ? "moved" : "changed"); }
    void sectionCountChanged (bool added) override { calls.push_back (added ? "added" : "removed"); }
    void stopPreview() override { calls.push_back ("stop preview"); }
    void sectionClicked (SectionView* view) override { calls.push_back (std::string ("clicked ") + (view != nullptr ? "view" : "none")); }
    void volumeButtonClicked (int track, juce::Component* button) override
    {
        calls.push_back ("volume " + std::to_string (track) + (button != nullptr ? " button" : ""));
    }

    // Returns the calls so far and leaves the list empty, so each check sees just what came since
    // the one before.
    Calls take() { return std::exchange (calls, {}); }

    Calls calls;
};

/** The player on a FakeVideoBackend at 1280 x 800, over a project of three
    sections (at beats 4, 8 and 16). */
class VideoPlayerTest : public testing::Test
{
protected:
    VideoPlayerTest()
    {
        // The sections have to be in the model before rebuildSectionViews makes views of them at
        // the end.
        editortest::setSectionStarts (model, { 4, 8, 16 });
        auto backend = std::make_unique<FakeVideoBackend>();
        // The pointer is taken before the move. From then on the player owns the backend, and
        // video is valid as long as the player lives.
        video = backend.get();
        player = std::make_unique<VideoPlayerComponent> (&delegate, &model, &music.kernel, std::move (backend));
        player->setSize (1280, 800);
        // Warnings are collected as "title | message" instead of going to a real message box. This
        // must be in place before the first load that can fail.
        player->showMessageBox = [this] (const juce::MessageBoxOptions& options)
        { boxes.add (options.getTitle() + " | " + options.getMessage()); };
        player->rebuildSectionViews();
    }

    /** Loads a video and tells how often onDone ran. */
    int load (const juce::String& url)
    {
        // The callback writes to this local by reference, so the count covers runs of onDone that
        // happen before loadVideo returns.
        int done = 0;
        player->loadVideo (juce::URL (url), [&done]
                           { ++done; });
        return done;
    }

    juce::Slider& slider() { return player->transport.timelineSlider; }

    const std::vector<std::unique_ptr<SectionView>>& views()
    {
        return player->transport.timelineSlider.scoreView.getSectionViews();
    }

    // Music, model and delegate are declared before the player, which was given pointers to all
    // three, so they are destroyed after it.
    ArrangedMusic music;
    ProjectDataController model{ nullptr };
    RecordingPlayerDelegate delegate;
    FakeVideoBackend* video = nullptr;
    std::unique_ptr<VideoPlayerComponent> player;
    juce::StringArray boxes;
};
} // namespace

TEST_F (VideoPlayerTest, LoadingOpensReplacesAndClosesTheVideo)
{
    const juce::String clip = "file:///videos/clip.mp4", other = "file:///videos/other.avi";
    const auto hint = juce::String ("\n\nYou may need to install the right codecs. You can find them at https://ffmpeg.org/download.html");

    // All steps run on one player, so the values expected of a step build on what the step before
    // left behind.
    struct Step
    {
        const char* name;
        juce::String url;
        juce::Result result;
        double duration;
        int done;                // onDone runs
        juce::StringArray calls; // what the backend was asked
        double length, maximum;  // the timeline's length and range
        bool shown;              // video visible, placeholder transparent
        juce::String box;        // a warning box, if any
    };

    // The same URL does not reach the backend again, so the new duration of 3.0 is ignored and
    // 12.5 stays. A duration of 0 becomes 0.1, which keeps the timeline's range from being empty;
    // closing gives length 0 with a range up to 1.0. A failed load leaves length, range and
    // picture as they were and does not run onDone.
    const Step steps[] = {
        { "a video", clip, juce::Result::ok(), 12.5, 1, { "load " + clip, "volume 0", "position 0" }, 12.5, 12.5, true, {} },
        { "the same URL: only onDone", clip, juce::Result::ok(), 3.0, 1, {}, 12.5, 12.5, true, {} },
        { "a length of 0", other, juce::Result::ok(), 0.0, 1, { "load " + other, "volume 0", "position 0" }, 0.1, 0.1, true, {} },
        { "unsupported stream: the hint", clip, juce::Result::fail ("Unsupported stream"), 5.0, 0, { "load " + clip }, 0.1, 0.1, true, "Couldn't load the file! | Unsupported stream" + hint },
        { "the old URL loads afresh", other, juce::Result::ok(), 7.0, 1, { "load " + other, "volume 0", "position 0" }, 7.0, 7.0, true, {} },
        { "another error: alone", clip, juce::Result::fail ("File not found"), 5.0, 0, { "load " + clip }, 7.0, 7.0, true, "Couldn't load the file! | File not found" },
        { "closing", {}, juce::Result::ok(), 0.0, 1, { "close" }, 0.0, 1.0, false, {} },
        { "a failure without a video", clip, juce::Result::fail ("Invalid file format"), 5.0, 0, { "load " + clip }, 0.0, 1.0, false, "Couldn't load the file! | Invalid file format" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // The fake answers the coming load with these two values, so they are set first. Both logs
        // are cleared, as the lists above hold one step's entries each.
        video->nextLoadResult = step.result;
        video->nextDuration = step.duration;
        video->calls.clear();
        boxes.clear();

        EXPECT_EQ (load (step.url), step.done);
        EXPECT_EQ (video->calls, step.calls);
        EXPECT_DOUBLE_EQ (player->getVideoLength(), step.length);
        EXPECT_DOUBLE_EQ (slider().getMaximum(), step.maximum);
        EXPECT_EQ (player->getVideo().isVisible(), step.shown);
        EXPECT_EQ (player->videoPlaceholder.getAlpha(), step.shown ? 0.0f : 1.0f);
        EXPECT_EQ (player->videoPlaceholder.browseButton.isVisible(), ! step.shown);
        // The codec hint follows the message for an unsupported stream; the other two errors
        // appear without it.
        EXPECT_EQ (boxes, step.box.isEmpty() ? juce::StringArray() : juce::StringArray (step.box));
        // A failed load turns hasVideo false even while the previous picture is still visible, so
        // visibility cannot stand in for it. Likewise the URL loaded before the failure counts as
        // new: the fifth step sends it to the backend again.
        EXPECT_EQ (player->hasVideo(), step.result.wasOk() && step.url.isNotEmpty());
    }

    EXPECT_TRUE (delegate.calls.empty());
}

TEST_F (VideoPlayerTest, PlayPauseStopAndTheReportsOfTheVideo)
{
    // Without a video nothing reaches the backend.
    player->togglePlayPause();
    player->play();
    player->pause();
    player->pauseVideo();
    player->stop();
    EXPECT_TRUE (video->calls.isEmpty());

    load ("file:///videos/clip.mp4");
    video->calls.clear();

    player->playPauseButton.onClick();
    // The icon changes at once on the click, whereas the transport learns of the start from a
    // report that needs the message loop, hence the pump.
    EXPECT_TRUE (player->getPlayButtonLook().playing);
    ASSERT_TRUE (pumpUntil ([this]
                            { return player->transport.getIsPlaying(); }));
    EXPECT_EQ (delegate.take(), (Calls{ "playing at 0.00" }));

    // The page's pause leaves the icon as it is.
    player->pauseVideo();
    EXPECT_TRUE (player->getPlayButtonLook().playing);
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! player->transport.getIsPlaying(); }));
    EXPECT_EQ (delegate.take(), (Calls{ "stopped at 0.00" }));

    // The icon still shows the playing state after the pause above, yet this call plays. The
    // toggle goes by the state of the video, not by the icon.
    player->togglePlayPause();
    player->seek (1.5f);
    player->stopButton.onClick();
    EXPECT_FALSE (player->getPlayButtonLook().playing);
    // Waiting until the transport no longer plays would pass at once, because the start from the
    // toggle above has not been delivered yet. The last report is awaited instead. It reads 0.00
    // and not 1.50, since stop goes back to the beginning.
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! delegate.calls.empty() && delegate.calls.back() == "stopped at 0.00"; }));
    EXPECT_EQ (delegate.take(), (Calls{ "playing at 0.00", "stopped at 0.00" }));
    // To the backend a pause is a "stop" alone, while a stop is "stop" followed by "position 0".
    EXPECT_EQ (video->calls, juce::StringArray ({ "play", "stop", "play", "position 1.5", "stop", "position 0" }));

    // The end of the video: stopped at 0, the icon still shows pause.
    player->togglePlayPause();
    // The result is not asserted here; a start that never came would be missing from the reports
    // compared below.
    pumpUntil ([this]
               { return player->transport.getIsPlaying(); });
    video->reachEnd();
    ASSERT_TRUE (pumpUntil ([this]
                            { return ! player->transport.getIsPlaying(); }));
    EXPECT_EQ (delegate.take(), (Calls{ "playing at 0.00", "stopped at 0.00" }));
    EXPECT_TRUE (player->getPlayButtonLook().playing);
}

TEST_F (VideoPlayerTest, SeeksMoveTheMusicPlayheadAndDoubleClicksNeedATempo)
{
    // Twenty seconds of music leave room for the playheads at 1.5 s and 4 s.
    music.makeMusic (model.getProject(), 20.0);
    const auto* song = music.kernel.getMusicSong();
    ASSERT_NE (song, nullptr);
    const auto rate = song->getSampleRate();

    // Without a video the music still follows.
    player->seek (1.5f);
    // The playhead counts samples, so the seconds are multiplied by the sample rate and cut to a
    // whole number.
    EXPECT_EQ (song->getPlayhead(), (int) (1.5 * rate));
    EXPECT_TRUE (video->calls.isEmpty());

    load ("file:///videos/clip.mp4");
    video->calls.clear();
    ASSERT_EQ (views().size(), 3u);

    // Before the tempo is known a double click does nothing.
    player->sectionDoubleClicked (views()[1].get());
    // A section's start is in beats and cannot become seconds without a tempo, so both the music
    // and the video have to stay where they were.
    EXPECT_EQ (song->getPlayhead(), (int) (1.5 * rate));
    EXPECT_TRUE (video->calls.isEmpty());

    // At 120 bpm the section at beat 8 starts at 4 s.
    player->setTempo (120.0);
    player->sectionDoubleClicked (views()[1].get());
    EXPECT_EQ (song->getPlayhead(), (int) (4.0 * rate));
    EXPECT_EQ (video->calls, juce::StringArray ({ "position 4" }));

    // A null view must be ignored, so the log keeps its single entry from the double click before.
    player->sectionDoubleClicked (nullptr);
    EXPECT_EQ (video->calls.size(), 1);
}

TEST_F (VideoPlayerTest, FindSectionAtThePlayhead)
{
    EXPECT_EQ (player->findSectionAt(), nullptr) << "no video";

    // The slider's range ends at the video's length, so the clip has to be longer than the 19.9 s
    // set below, or that value would be clipped.
    video->nextDuration = 20.0;
    load ("file:///videos/clip.mp4");
    EXPECT_EQ (player->findSectionAt(), nullptr) << "no tempo yet";
    player->setTempo (120.0);
    ASSERT_EQ (views().size(), 3u);

    // Seconds become beats, two per second here, and are rounded before the search. 3.9 s is beat
    // 7.8, which counts as 8 and picks the second view; unrounded it would still lie in the first.
    // 7.0 s is beat 14, between 8 and 16. The last view also covers all that follows its start, as
    // at 19.9 s.
    const struct
    {
        double seconds;
        int view;
    } cases[] = {
        { 0.0, 0 }, // before the first section: the first
        { 1.9, 0 }, // beat 4 (rounded)
        { 3.9, 1 }, // beat 8
        { 7.0, 1 },
        { 8.0, 2 },
        { 19.9, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        // No messages are pumped inside this loop, so the timer cannot set the slider back to the
        // video's position before the search reads it.
        slider().setValue (c.seconds, juce::dontSendNotification);
        EXPECT_EQ (player->findSectionAt(), views()[(size_t) c.view].get());
    }

    load ({});
    EXPECT_EQ (player->findSectionAt(), nullptr) << "closed";
}

TEST_F (VideoPlayerTest, TheTimerKeepsTheTimelineInStepExceptWhileDragged)
{
    video->nextDuration = 10.0;
    load ("file:///videos/clip.mp4");
    video->setPlayPosition (2.5);
    ASSERT_TRUE (pumpUntil ([this]
                            { return slider().getValue() == 2.5; }));

    auto& timeline = player->transport.timelineSlider;
    // The expected thumb position comes from the slider's own helper and its current width, so the
    // check does not depend on the layout's numbers.
    const auto thumbAt = [&timeline] (double seconds)
    { return TimelineSlider::thumbX (timeline.getPositionOfValue (seconds), timeline.getWidth()); };
    EXPECT_EQ (timeline.thumb.getX(), thumbAt (2.5));

    // The user drags: the slider keeps the user's value and the marker
    // follows it, whatever the video says.
    timeline.startedDragging();
    // The value is set without a notification, so the slider sends no seek and the video keeps its
    // own position.
    timeline.setValue (7.0, juce::dontSendNotification);
    video->setPlayPosition (3.0);
    // Gives the timer its chance to overwrite 7.0 with the video's 3.0. Without the pump the next
    // two checks would pass whether or not the drag is respected.
    pumpMessages (60);
    EXPECT_EQ (slider().getValue(), 7.0);
    EXPECT_EQ (timeline.thumb.getX(), thumbAt (7.0));

    // After the release the timer takes over again and the slider goes to the video's 3.0; the
    // dragged 7.0 is not kept.
    timeline.stoppedDragging();
    ASSERT_TRUE (pumpUntil ([this]
                            { return slider().getValue() == 3.0; }));
    EXPECT_EQ (timeline.thumb.getX(), thumbAt (3.0));

    // No video: back to 0.
    load ({});
    ASSERT_TRUE (pumpUntil ([this]
                            { return slider().getValue() == 0.0; }));
}

TEST_F (VideoPlayerTest, ExportProgressWrittenByAWorkerReachesTheBar)
{
    player->setBusy (true);
    EXPECT_TRUE (player->getProgressBar().isVisible());
    EXPECT_FALSE (player->getVideo().isVisible());

    // The worker writes while the message thread runs the timer, as an
    // export does (the thread sanitizer watches the hand-over).
    std::thread worker ([this]
                        {
                            // The last value written is 40 / 100 and it stays, so the wait for
                            // "40%" cannot miss it whenever the timer happens to read.
                            for (int i = 1; i <= 40; ++i)
                            {
                                player->progress = i / 100.0;
                                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                            }
                        });

    const auto shown = pumpUntil ([this]
                                  { return player->getProgressBar().getPercentageText() == "40%"; });
    // Joined before the result is asserted: a failing ASSERT leaves the test, and destroying a
    // std::thread that is still joinable terminates the program.
    worker.join();
    ASSERT_TRUE (shown);

    // Done: the placeholder shows again, not an empty video area.
    player->setBusy (false);
    EXPECT_FALSE (player->getProgressBar().isVisible());
    EXPECT_FALSE (player->getVideo().isVisible());

    // What comes back after an export depends on whether a video is loaded, so the same pair of
    // calls is repeated with a clip.
    load ("file:///videos/clip.mp4");
    player->setBusy (true);
    player->setBusy (false);
    EXPECT_TRUE (player->getVideo().isVisible());
}

TEST_F (VideoPlayerTest, RequestsGoToTheDelegate)
{
    juce::Component button;
    player->rebuildSectionViews();
    ASSERT_FALSE (views().empty());
    // Taken after the rebuild, from the list that owns the views.
    auto* view = views()[1].get();

    // Each action starts at a button, at a callback of the transport or at the player itself, and
    // the text is what must arrive at the delegate. Two different buttons end in the same import
    // request.
    const struct
    {
        const char* name;
        std::function<void()> action;
        Calls expected;
    } cases[] = {
        { "video file button", [&]
          { player->mediaSelector.videoFileButton.onClick(); },
          { "import" } },
        { "browse button", [&]
          { player->videoPlaceholder.browseButton.onClick(); },
          { "import" } },
        { "package button", [&]
          { player->mediaSelector.vevirAzidavavButton.onClick(); },
          { "package" } },
        { "save button", [&]
          { player->saveProjectButton.onClick(); },
          { "save" } },
        { "export button", [&]
          { player->exportButton.onClick(); },
          { "export" } },
        { "remove", [&]
          { player->transport.removeSectionRequested (view, true); },
          { "remove view ask" } },
        { "moved", [&]
          { player->transport.sectionsChanged (true); },
          { "moved" } },
        { "added", [&]
          { player->sectionAdded(); },
          { "added" } },
        { "clicked", [&]
          { player->transport.sectionClicked (view); },
          { "clicked view" } },
        { "volume", [&]
          { player->transport.volumeButtonClicked (1, &button); },
          { "volume 1 button" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.action();
        // The whole list is compared and emptied, so an extra report fails its own row, or the
        // next one if it arrives late.
        EXPECT_EQ (delegate.take(), c.expected);
    }

    // A click also tells the debug view which section to show.
    EXPECT_EQ (player->getDebugView().getSectionId(), view->section->id);
    // The hidden view has already taken the section from the click in the table; showing it is a
    // separate step.
    EXPECT_FALSE (player->getDebugView().isVisible());
    player->toggleDebugView();
    EXPECT_TRUE (player->getDebugView().isVisible());

    player->setPackageName ("Nightfall");
    EXPECT_EQ (player->mediaSelector.vevirAzidavavButton.getButtonText(), "Nightfall");
}

TEST_F (VideoPlayerTest, LayoutAtTheEditorsSizes)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> video, playPause, stop, transport, progressBar, debugView;
    };

    // The video gets what the left column, the margins and the strip below leave: w - 372 by h -
    // 308, so 1280 x 800 gives 908 x 492. The transport is the bottom 200 px at full width. The
    // play button starts 16 px under the video, at 16 + 492 + 16 = 524, and both buttons move 140
    // px left when the video is 280 px narrower. The progress bar takes 55 per cent of the video's
    // width: 0.55 x 908, cut to 499.
    const Case cases[] = {
        { 1280, 800, { 356, 16, 908, 492 }, { 803, 524, 62, 44 }, { 742, 532, 49, 35 }, { 0, 600, 1280, 200 }, { 560, 231, 499, 30 }, { 16, 280, 324, 144 } },
        { 1000, 700, { 356, 16, 628, 392 }, { 663, 424, 62, 44 }, { 602, 432, 49, 35 }, { 0, 500, 1000, 200 }, { 497, 181, 345, 30 }, { 16, 280, 324, 60 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        player->setSize (c.w, c.h);

        // These four do not change with the window size. The two buttons and the gap between them,
        // 154 + 16 + 154, fill the selector's width of 324.
        EXPECT_EQ (player->getLogo().getBounds(), juce::Rectangle<int> (16, 16, 160, 48));
        EXPECT_EQ (player->mediaSelector.getBounds(), juce::Rectangle<int> (16, 80, 324, 128));
        EXPECT_EQ (player->saveProjectButton.getBounds(), juce::Rectangle<int> (16, 224, 154, 40));
        EXPECT_EQ (player->exportButton.getBounds(), juce::Rectangle<int> (186, 224, 154, 40));
        EXPECT_EQ (player->getVideo().getBounds(), c.video);
        EXPECT_EQ (player->videoPlaceholder.getBounds(), c.video);
        EXPECT_EQ (player->playPauseButton.getBounds(), c.playPause);
        EXPECT_EQ (player->stopButton.getBounds(), c.stop);
        EXPECT_EQ (player->transport.getBounds(), c.transport);
        EXPECT_EQ (player->getProgressBar().getBounds(), c.progressBar);
        EXPECT_EQ (player->getDebugView().getBounds(), c.debugView);
    }

    // Back from the task bar, the window's layout is made again.
    player->transport.setBounds (0, 0, 10, 10);
    // The odd bounds set above reveal whether a layout has run: minimising must leave them alone,
    // and restoring must replace them.
    player->minimisationStateChanged (true);
    EXPECT_EQ (player->transport.getBounds(), juce::Rectangle<int> (0, 0, 10, 10));
    player->minimisationStateChanged (false);
    // The loop ended at the second size, so the second row holds the expected bounds.
    EXPECT_EQ (player->transport.getBounds(), cases[1].transport);

    // Front to back: the debug view, the progress bar, the two buttons, the
    // placeholder over the video.
    const auto indexOf = [this] (juce::Component& c)
    { return player->getIndexOfChildComponent (&c); };
    // In JUCE a higher child index is nearer the front.
    EXPECT_LT (indexOf (player->getVideo()), indexOf (player->videoPlaceholder));
    EXPECT_LT (indexOf (player->videoPlaceholder), indexOf (player->playPauseButton));
    // getDebugView returns a const reference while the lambda takes a plain one; the cast serves
    // the lookup and changes nothing.
    EXPECT_LT (indexOf (player->getProgressBar()), indexOf (const_cast<DebugView&> (player->getDebugView())));

    for (auto* button : std::initializer_list<juce::Button*>{ &player->saveProjectButton, &player->exportButton,
                                                              &player->playPauseButton, &player->stopButton })
    {
        SCOPED_TRACE (button->getName());
        EXPECT_FALSE (button->getWantsKeyboardFocus());
    }
}

TEST (VideoPlayerComponent, PlaysAVideoFileWithTheTimelineInStep)
{
    const auto clip = testmedia::makeScratchFolder().getChildFile ("clip.mp4");
    testmedia::MediaSpec spec;
    // Long enough to see the slider pass 0.5 s and short enough to play to the end in the same
    // test.
    spec.seconds = 2.0;
    ASSERT_TRUE (testmedia::makeMedia (clip, spec));

    ArrangedMusic music;
    ProjectDataController model (nullptr);
    RecordingPlayerDelegate delegate;
    VideoPlayerComponent player (&delegate, &model, &music.kernel);
    player.setSize (1280, 800);
    // No backend is passed in, so the player makes its own, which has to be the Linux one here.
    ASSERT_NE (dynamic_cast<LinuxVideoComponent*> (&player.getVideo()), nullptr);

    int done = 0;
    player.loadVideo (juce::URL (clip), [&done]
                      { ++done; });
    EXPECT_EQ (done, 1);
    EXPECT_TRUE (player.hasVideo());
    // The length is read from an encoded file, so it is compared with a tolerance.
    EXPECT_NEAR (player.transport.timelineSlider.getMaximum(), 2.0, 0.05);

    player.togglePlayPause();
    ASSERT_TRUE (pumpUntil ([&]
                            { return player.transport.getIsPlaying(); }));

    // The report is posted: the clock may have run on a little by then.
    const auto started = delegate.take();
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ (started.size(), 1u);
    // rfind with position 0 checks the beginning alone, so any time below one second is accepted.
    EXPECT_EQ (started[0].rfind ("playing at 0.", 0), 0u) << started[0];

    // The timer moves the slider while the video plays.
    ASSERT_TRUE (pumpUntil ([&]
                            { return player.transport.timelineSlider.getValue() > 0.5; }));

    // At the end the video stops at 0, and so does the timeline.
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! player.transport.getIsPlaying(); },
                            60000));
    // The start report was taken above, so this list also shows that playing on sends no reports
    // of its own between start and stop.
    EXPECT_EQ (delegate.take(), (Calls{ "stopped at 0.00" }));
    ASSERT_TRUE (pumpUntil ([&]
                            { return player.transport.timelineSlider.getValue() == 0.0; }));
}


TEST (VideoPlayerComponent, GalleryPictures)
{
    const ScopedAppLook appLook;

    // A 32-second clip under five sections at 240 bpm (0, 4, 12, 20 and
    // 28 s), with both waveforms, the playhead at 9 s.
    const auto clip = testmedia::makeScratchFolder().getChildFile ("holiday.mp4");
    testmedia::MediaSpec spec;
    spec.seconds = 32.0;
    spec.width = 640;
    spec.height = 360;
    // At 10 frames per second a frame falls on 9.0 s, which the wait below needs to within 0.01 s.
    spec.framesPerSecond = 10;
    spec.audioCodec = "aac";
    ASSERT_TRUE (testmedia::makeMedia (clip, spec));

    ArrangedMusic music;
    ProjectDataController model (nullptr);
    // At 240 bpm 32 s hold 128 beats, as many as 64 s at 120 bpm, so the last section at beat 112
    // still fits and falls at 28 s.
    editortest::fiveSectionProject (model, 240.0, 32.0);
    model.setVideoUrl (juce::URL (clip));
    RecordingPlayerDelegate delegate;

    VideoPlayerComponent player (&delegate, &model, &music.kernel);
    player.setSize (1280, 800);
    // Passing no callback is allowed; hasVideo tells below whether the load worked.
    player.loadVideo (juce::URL (clip), {});
    ASSERT_TRUE (player.hasVideo());
    player.rebuildSectionViews();
    player.setTempo (240.0);
    player.setPackageName ("Nightfall");

    const auto music0 = editortest::swellingTone (4000);
    const auto sound1 = editortest::swellingTone (4000, 9.0);
    player.setTrackSamples (0, music0.data(), music0.size());
    player.setTrackSamples (1, sound1.data(), sound1.size());

    // Casting to a reference throws if the player made another kind of video, so the test fails
    // here and not in the wait below.
    auto& video = dynamic_cast<LinuxVideoComponent&> (player.getVideo());
    player.seek (9.0f);
    // The decoded frame and the slider reach 9 s separately, and the picture needs both. 9.0 has
    // an exact binary form, so the slider can be compared with ==.
    ASSERT_TRUE (pumpUntil ([&]
                            { return std::abs (video.getCurrentFrameTime() - 9.0) < 0.01 && player.transport.timelineSlider.getValue() == 9.0; }));
    gallery::saveComponentOnPage ("VideoPlayerComponent", player);

    // Busy with an export, the debug view shown (Ctrl+K).
    player.progress = 0.4;
    player.setBusy (true);
    player.toggleDebugView();
    // Lets the timer carry the progress to the bar before the picture is taken.
    pumpMessages (40);
    gallery::saveComponentOnPage ("VideoPlayerComponent-busy", player);

    // A new project without a video: the placeholder invites a drop.
    ProjectDataController newProject (nullptr);
    // A second player with a project of its own, so nothing of the first project shows. The
    // delegate and the music are shared with the first one, which is still alive.
    VideoPlayerComponent empty (&delegate, &newProject, &music.kernel);
    empty.setSize (1280, 800);
    empty.loadVideo ({}, {});
    empty.rebuildSectionViews();
    empty.setTempo (120.0);
    pumpMessages (40);
    gallery::saveComponentOnPage ("VideoPlayerComponent-no-video", empty);

    // Portrait video from a phone: stored sideways, shown upright.
    const auto portrait = testmedia::makeTurnedVideo (clip.getParentDirectory(), 270);
    ProjectDataController portraitProject (nullptr);
    editortest::fiveSectionProject (portraitProject, 240.0, 0.4);
    portraitProject.setVideoUrl (juce::URL (portrait));
    VideoPlayerComponent upright (&delegate, &portraitProject, &music.kernel);
    // The same size as for the wide clip, so the picture shows how an upright frame sits in the
    // same 908 x 492 area.
    upright.setSize (1280, 800);
    upright.loadVideo (juce::URL (portrait), {});
    ASSERT_TRUE (upright.hasVideo());
    upright.rebuildSectionViews();
    upright.setTempo (240.0);
    pumpMessages (40);
    gallery::saveComponentOnPage ("VideoPlayerComponent-portrait", upright);
}
