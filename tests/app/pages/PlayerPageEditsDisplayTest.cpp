// The editor page's section edits and song rebuilds: each edit arranges and
// renders the music again and records its history type; a new video, a new
// package or an opened project places the sections as the song rebuild says.

#include "support/BareXServer.h"
#include "support/EditorFixtures.h"
#include "support/PlayerPageHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct PlayerPageEditsDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }

    void makeHarness (int tempo = 120)
    {
        PlayerPageHarness::Options options;
        options.tempo = tempo;
        harness = std::make_unique<PlayerPageHarness> (options);
    }

    /** A new video of that length whose file does not exist: the song is
        made for its length without any extraction. */
    void loadNewVideo (double seconds, const char* name = "absent.mp4")
    {
        harness->backend->nextDuration = seconds;
        harness->controller.setVideoUrl (juce::URL (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name)));
        harness->page->loadProjectVideo (false, true);
    }

    /** A fingerprint of the music track: its length and a sum of its
        samples weighted by position. */
    double musicFingerprint() const
    {
        const float* const* channels = nullptr;
        uint64_t length = 0;
        harness->kernel.getTrackBuffer (0, &channels, &length);
        double sum = static_cast<double> (length);

        for (uint64_t i = 0; i < length; i += 7)
            sum += static_cast<double> (channels[0][i]) * static_cast<double> (i % 1013 + 1);

        return sum;
    }

    HistoryActionType lastEntry() const
    {
        return harness->controller.getHistory().empty() ? HistoryActionType::None : harness->controller.getHistory().back().getType();
    }

    std::unique_ptr<PlayerPageHarness> harness;
};
} // namespace

TEST_F (PlayerPageEditsDisplay, EveryEditRendersTheMusicAndRecordsItsType)
{
    makeHarness();
    loadNewVideo (60.0);
    ASSERT_EQ (harness->controller.getNumSections(), 5);
    auto& page = *harness->page;
    auto& controller = harness->controller;

    struct Edit
    {
        const char* name;
        std::function<void()> run;
        HistoryActionType recorded;
    };

    const Edit edits[] = {
        { "move", [&]
          {
              // Build Up and Climax swap places, as a body drag leaves them.
              std::swap (controller.getSection (1)->scoreTime, controller.getSection (2)->scoreTime);
              page.sectionsChanged (true);
          },
          HistoryActionType::MoveSection },
        { "resize", [&]
          {
              controller.getSection (1)->scoreTime = scoreTimeFromBeats (static_cast<int> (controller.getSection (1)->scoreTime.toBeats()) + 4);
              page.sectionsChanged (false);
          },
          HistoryActionType::ChangeSectionLength },
        { "add", [&]
          { page.getVideoPlayer().transport.addSectionAtPlayhead(); },
          HistoryActionType::AddSection },
        { "remove", [&]
          {
              page.getVideoPlayer().rebuildSectionViews();
              page.removeSection (page.getVideoPlayer().findSectionAt());
          },
          HistoryActionType::RemoveSection },
        { "retype", [&]
          { page.setSectionType (Silence, controller.getSection (3)); },
          HistoryActionType::ChangeSectionType },
        { "reshuffle", [&]
          { page.reshuffleSection (controller.getSection (2)); },
          HistoryActionType::Reshuffle },
        { "brand melody", [&]
          { page.setSectionUsesTheme (! controller.getSection (1)->usesTheme, controller.getSection (1)); },
          HistoryActionType::ChangeUseTheme },
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        const auto entries = controller.getHistory().size();
        const auto before = musicFingerprint();

        // Playing: the video's start report starts the music.
        page.getVideoPlayer().getVideo().setPlayPosition (1.0);
        page.getVideoPlayer().togglePlayPause();
        ASSERT_TRUE (harness->waitUntil ([&]
                                         { return harness->kernel.isMusicPlaying(); },
                                         60000));

        edit.run();

        // Every edit pauses the video; its stop report (posted) or the edit
        // itself stops the music.
        EXPECT_FALSE (harness->backend->isPlaying());
        EXPECT_TRUE (harness->waitUntil ([&]
                                         { return ! harness->kernel.isMusicPlaying(); },
                                         60000));
        ASSERT_EQ (controller.getHistory().size(), entries + 1);
        EXPECT_EQ (lastEntry(), edit.recorded);
        EXPECT_NE (musicFingerprint(), before) << "the music was rendered anew";

        // The entry holds the project after the edit.
        EXPECT_EQ (controller.getHistory().back().getDocument().sections.size(), controller.getProject().sections.size());
    }
}

TEST_F (PlayerPageEditsDisplay, UnchangedOrRefusedEditsRecordNothing)
{
    makeHarness();
    loadNewVideo (15.0);
    auto& page = *harness->page;
    auto& controller = harness->controller;
    const auto entries = controller.getHistory().size();
    auto* section = controller.getSection (1);

    page.setSectionType (section->type, section);
    page.setSectionUsesTheme (section->usesTheme, section);
    page.setSectionType (-1, section);
    page.setSectionType (6, section);
    page.reshuffleSection (nullptr);

    // A section that is not in the project names no part, and a box left
    // over from an earlier project names no section to remove (the
    // controller would answer true for a missing index).
    Section stranger (Climax);
    page.reshuffleSection (&stranger);
    editortest::RecordingSectionViewDelegate boxDelegate;
    SectionView staleBox (&boxDelegate, 0, &stranger);
    page.removeSection (&staleBox);

    EXPECT_EQ (controller.getHistory().size(), entries);
    EXPECT_EQ (controller.getNumSections(), 4);

    // The last section is never removed.
    while (controller.getNumSections() > 1)
        controller.removeSection (1);

    page.getVideoPlayer().rebuildSectionViews();
    page.removeSection (page.getVideoPlayer().findSectionAt());
    EXPECT_EQ (controller.getNumSections(), 1);
    EXPECT_EQ (controller.getHistory().size(), entries);
}

TEST_F (PlayerPageEditsDisplay, AReshuffleMovesTheVideoToTheSectionStart)
{
    makeHarness (120);
    loadNewVideo (15.0);
    auto* section = harness->controller.getSection (2);
    const auto expected = section->scoreTime.toBeats() * 0.5;
    ASSERT_GT (expected, 0.0);

    harness->backend->calls.clear();
    harness->page->reshuffleSection (section);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::Reshuffle);
    EXPECT_TRUE (harness->waitUntil ([&]
                                     { return harness->backend->calls.contains ("position " + juce::String (expected)); },
                                     60000))
        << harness->backend->calls.joinIntoString (", ");

    // A type change does not move the video.
    harness->backend->calls.clear();
    harness->page->setSectionType (Silence, section);
    harness->waitUntil ([]
                        { return false; },
                        100);
    EXPECT_FALSE (harness->backend->calls.joinIntoString (" ").contains ("position"));
}

TEST_F (PlayerPageEditsDisplay, ANewVideoSpreadsTheSectionsOfANewProject)
{
    struct Case
    {
        int tempo;
        double seconds;
        std::vector<juce::String> starts;
    };

    const Case cases[] = {
        { 90, 60.0, { "0.0", "4.0", "10.0", "17.0", "20.0" } },
        { 90, 15.0, { "0.0", "1.0", "2.0", "4.0" } },
        { 120, 15.0, { "0.0", "1.0", "3.0", "5.0" } },
        // Shorter than its last nine beats: the shares all fall on the
        // start, and the sections take a beat each of the 6 there are.
        { 128, 3.0, { "0.0", "0.1", "0.2", "0.3" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.seconds) + " s at " + juce::String (c.tempo));
        makeHarness (c.tempo);
        loadNewVideo (c.seconds);

        EXPECT_EQ (harness->sectionStarts(), juce::StringArray (c.starts.data(), (int) c.starts.size()));
        EXPECT_TRUE (harness->controller.getSection (2)->usesTheme);
        EXPECT_EQ (harness->controller.getBpm(), c.tempo);
        EXPECT_EQ (harness->controller.getVideoDuration(), c.seconds);
        EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectVideo);
        EXPECT_GT (harness->kernel.getMusicLength(), 0u);
        harness.reset();
    }
}

TEST_F (PlayerPageEditsDisplay, APackageChangeKeepsTheSectionsInSecondsOnEvenBeats)
{
    makeHarness (120);
    loadNewVideo (60.0);
    auto& controller = harness->controller;

    // Bar 2 beat 1 is 4.5 s at 120 bpm: 6.75 beats at 90 bpm, 7, then the
    // even beat 8.
    controller.getSection (1)->scoreTime = { 2, 1, 0.0 };
    auto& ninety = harness->catalogue.packageWithTempo (90);
    const auto entries = controller.getHistory().size();

    harness->page->selectPackage (&ninety);

    EXPECT_EQ (harness->catalogue.assets.selectedPackage, &ninety);
    EXPECT_EQ (controller.getPackageId(), ninety.id);
    EXPECT_EQ (controller.getSection (1)->scoreTime.bar, 2);
    EXPECT_EQ (controller.getSection (1)->scoreTime.beat, 0);
    EXPECT_EQ (controller.getBpm(), 90.0);
    EXPECT_EQ (harness->page->getPackageName(), juce::String (ninety.name));
    ASSERT_EQ (controller.getHistory().size(), entries + 1);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectAudioTrack);

    // The package already selected changes nothing.
    harness->page->selectPackage (&ninety);
    EXPECT_EQ (controller.getHistory().size(), entries + 1);
}

TEST_F (PlayerPageEditsDisplay, AnOpenedProjectKeepsBarsAndBeatsAndAnUnknownTempoNeverDivides)
{
    makeHarness (120);
    auto& controller = harness->controller;

    // Sections not at 0 and no rebuild yet: the controller's tempo and
    // length are 0. A new video keeps each section's share of the new video
    // as if the old tempo and length were the new ones.
    controller.getSection (1)->scoreTime = { 2, 0, 0.0 };
    controller.getSection (2)->scoreTime = { 4, 0, 0.0 };
    controller.getSection (3)->scoreTime = { 6, 0, 0.0 };
    controller.getSection (4)->scoreTime = { 8, 0, 0.0 };
    ASSERT_EQ (controller.getBpm(), 0.0);
    loadNewVideo (30.0);
    EXPECT_EQ (harness->sectionStarts(), juce::StringArray ({ "0.0", "2.0", "4.0", "6.0", "8.0" }));

    // An opened project of another length keeps its bars and beats.
    controller.getSection (2)->scoreTime = { 5, 3, 0.0 };
    harness->backend->nextDuration = 45.0;
    harness->controller.setVideoUrl (juce::URL (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("other.mp4")));
    harness->page->loadProjectVideo (true, true);
    EXPECT_EQ (harness->sectionStarts(), juce::StringArray ({ "0.0", "2.0", "5.3", "6.0", "8.0" }));
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::LoadProject);
    EXPECT_EQ (controller.getVideoDuration(), 45.0);
}

TEST_F (PlayerPageEditsDisplay, WithoutAPackageTheSectionsStayAndTheSongIsEmpty)
{
    makeHarness (120);
    loadNewVideo (30.0);
    const auto starts = harness->sectionStarts();
    harness->catalogue.assets.selectedPackage = nullptr;

    loadNewVideo (15.0, "other.mp4");

    ASSERT_NE (harness->kernel.getMusicSong(), nullptr);
    EXPECT_EQ (harness->kernel.getMusicLength(), 0u);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectVideo);
    EXPECT_EQ (harness->controller.getBpm(), 120.0) << "the tempo of the last rebuild with a package";
    EXPECT_EQ (harness->controller.getVideoDuration(), 30.0);
    EXPECT_EQ (harness->sectionStarts(), starts);

    // Edits make no music and record nothing without a package.
    const auto entries = harness->controller.getHistory().size();
    harness->page->reshuffleSection (harness->controller.getSection (1));
    harness->page->sectionsChanged (true);
    EXPECT_EQ (harness->controller.getHistory().size(), entries);
}

TEST_F (PlayerPageEditsDisplay, PlaybackMovesTheMusicAndEndsAPreview)
{
    makeHarness (120);
    loadNewVideo (15.0);
    auto& kernel = harness->kernel;

    kernel.createPreviewSong();
    kernel.setPreviewPlaying (true);
    harness->page->playbackStateChanged (true, 2.5f);
    EXPECT_TRUE (kernel.isMusicPlaying());
    EXPECT_FALSE (kernel.isPreviewPlaying());
    EXPECT_EQ (kernel.getMusicSong()->getPlayhead(), static_cast<int> (2.5 * 44100.0));

    harness->page->playbackStateChanged (false, 3.0f);
    EXPECT_FALSE (kernel.isMusicPlaying());

    harness->page->stopPlayback();
    EXPECT_FALSE (kernel.isMusicPlaying());
}

TEST_F (PlayerPageEditsDisplay, APostedRefreshFindsTheSectionOfTheCurrentProject)
{
    makeHarness (120);
    loadNewVideo (15.0);
    auto& controller = harness->controller;
    auto& page = *harness->page;

    // The brand-melody switch posts a refresh of its section's box; an undo
    // before it runs replaces every section of the project. Under the
    // address sanitizer a refresh through the old address stops the run.
    page.setSectionUsesTheme (true, controller.getSection (1));
    ASSERT_EQ (harness->lastEntryType(), HistoryActionType::ChangeUseTheme);
    ASSERT_TRUE (controller.undo());
    page.loadProjectVideo (true, false);
    harness->waitUntil ([]
                        { return false; },
                        200);

    EXPECT_FALSE (controller.getSection (1)->usesTheme);
    EXPECT_EQ (page.getVideoPlayer().transport.timelineSlider.scoreView.getSectionViews().size(), 4u);
}
