// The editor page's video import: by the dialog and by a drop, the sound
// extracted into the private "source.wav" and loaded as the music song's
// track 1, the sections laid for the video, and the history entry of the
// occasion; undo, redo and failed loads.

#include "platform/files/SourceAudioFile.h"
#include "ui/popups/HistoryPopUp.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MediaFixtures.h"
#include "support/MessageBoxes.h"
#include "support/PlayerPageHarness.h"
#include "support/PopUpHarness.h"
#include "support/ShellEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// Common ground for the import tests. SetUp makes only the scratch folder; each test builds its
// own harness, because some need options such as a tempo. sourcePeak() and captionShown() read
// through that harness, so they may be called only after the test has made it.
struct PlayerPageImportDisplay : public ::testing::Test
{
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so the scratch folder is not made, and GoogleTest then
        // leaves out the test body, which would use it.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        folder = testmedia::makeScratchFolder();
    }

    // Uses EXPECT and not ASSERT because a fatal assertion cannot stand in a function that returns
    // a value. A clip that could not be made is therefore reported here while the test runs on
    // with the file's path.
    juce::File makeClip (const juce::String& name, testmedia::MediaSpec spec)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (testmedia::makeMedia (file, spec));
        return file;
    }

    // A test changes one field of the result to get another kind of clip, as where audioCodec is
    // emptied for a video without a sound stream.
    static testmedia::MediaSpec withSound (double seconds, juce::String videoCodec = "libx264")
    {
        testmedia::MediaSpec spec;
        spec.videoCodec = videoCodec;
        spec.audioCodec = "aac";
        spec.seconds = seconds;
        return spec;
    }

    /** The peak of the music song's track 1 (the video's own sound). */
    float sourcePeak() const
    {
        // Starting from null and zero means that a track with no samples skips the loop and gives
        // exactly 0, the value the silent cases compare with.
        const float* const* channels = nullptr;
        uint64_t length = 0;
        harness->kernel.getTrackBuffer (1, &channels, &length);
        float peak = 0.0f;

        // Reads the first channel alone, which is enough to tell a sound from silence.
        for (uint64_t i = 0; i < length; ++i)
            peak = std::max (peak, std::abs (channels[0][i]));

        return peak;
    }

    // Tells the label's own visibility flag; isVisible() does not ask whether the parents are on
    // screen.
    bool captionShown() const
    {
        return harness->page->getVideoPlayer().transport.timelineSlider.scoreWaveform.captionLabel.isVisible();
    }

    juce::File folder;
    // Null until the test body makes it.
    std::unique_ptr<PlayerPageHarness> harness;
};
} // namespace

TEST_F (PlayerPageImportDisplay, AVideoChosenInTheDialogIsLoadedWithItsSound)
{
    harness = std::make_unique<PlayerPageHarness>();
    const auto clip = makeClip ("beach.mp4", withSound (15.0));

    // The second argument repeats the length the clip was made with. The two must agree, since the
    // sections are laid for the video's length.
    ASSERT_TRUE (harness->importVideo (clip, 15.0));

    EXPECT_EQ (harness->controller.getVideoUrl(), juce::URL (clip));
    EXPECT_TRUE (sourceAudioFile().existsAsFile());
    EXPECT_EQ (harness->sectionStarts(), juce::StringArray ({ "0.0", "1.0", "3.0", "5.0" }));
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectVideo);
    // A threshold and not an exact peak, as AAC is lossy and does not give the samples back
    // unchanged. Silence would give 0.
    EXPECT_GT (sourcePeak(), 0.1f);
    EXPECT_TRUE (captionShown());
    EXPECT_EQ (harness->page->getVideoPlayer().transport.timelineSlider.scoreView.getSectionViews().size(), 4u);

    // The dialog opened on the desktop the first time.
    ASSERT_EQ (harness->videoChooser->starts.size(), 1u);

    // The same video again: no new load, but a new extraction and entry.
    const auto loads = harness->backend->calls.joinIntoString ("|").indexOf ("load");
    // Without this the file left by the first import would satisfy the existence check below, and
    // a second extraction would not be proved.
    sourceAudioFile().deleteFile();
    const auto entries = harness->controller.getHistory().size();
    ASSERT_TRUE (harness->importVideo (clip, 15.0));
    EXPECT_EQ (harness->controller.getHistory().size(), entries + 1);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectVideo);
    EXPECT_TRUE (sourceAudioFile().existsAsFile());
    // The variable holds the character position of the first "load" in the joined calls, not a
    // count. When the last "load" stands at the same position, there has been no second one.
    EXPECT_EQ (harness->backend->calls.joinIntoString ("|").indexOf ("load"), loads);
    EXPECT_EQ (harness->backend->calls.joinIntoString ("|").lastIndexOf ("load"), loads) << "loaded once";

    // A cancelled dialog changes nothing.
    harness->page->importVideoRequested();
    // An empty File is what a cancelled chooser gives. The count expected below is still entries +
    // 1, because entries was taken before the second import added its own.
    harness->videoChooser->answer ({});
    EXPECT_EQ (harness->controller.getHistory().size(), entries + 1);
}

TEST_F (PlayerPageImportDisplay, AShortVideoGivesEverySectionALaneOfItsOwn)
{
    // 8 s at 90 bpm is 12 beats: whole bars would stack the four sections
    // two by two, each pair's first box 0 px wide and its music 0 beats long.
    PlayerPageHarness::Options options;
    // The tempo sets how many beats the video holds: 8 s * 90 / 60 = 12.
    options.tempo = 90;
    harness = std::make_unique<PlayerPageHarness> (options);
    const auto clip = makeClip ("short.mp4", withSound (8.0));

    ASSERT_TRUE (harness->importVideo (clip, 8.0));

    // Read as bar.beat with four beats to the bar, the sections start at beats 0, 2, 4 and 6. The
    // first three are two beats long and six beats are left from the last start to the end of the
    // video.
    EXPECT_EQ (harness->sectionStarts(), juce::StringArray ({ "0.0", "0.2", "1.0", "1.2" }));

    const auto& views = harness->page->getVideoPlayer().transport.timelineSlider.scoreView.getSectionViews();
    // Fatal, since the loop below would check nothing if the list were empty.
    ASSERT_EQ (views.size(), 4u);

    for (const auto& view : views)
        EXPECT_GT (view->getWidth(), 100);

    // The brand melody goes to the third section, which now has time to play it.
    EXPECT_TRUE (harness->controller.getSection (2)->usesTheme);

    // A section squeezed to no length would show up here as notes 0 beats long.
    for (const auto& event : harness->controller.getProject().score.events)
        EXPECT_GT (event.length.toBeats(), 0.0);
}

TEST_F (PlayerPageImportDisplay, ADroppedVideoIsImportedLikeAChosenOne)
{
    harness = std::make_unique<PlayerPageHarness>();
    // Another container and video codec than the clips of the other tests, so the drop is also
    // tried with an AVI file.
    const auto clip = makeClip ("clip.avi", withSound (8.0, "mpeg4"));
    // A drop does not go through the harness's importVideo(), which is handed the length
    // elsewhere, so the backend has to be told here what duration to report.
    harness->backend->nextDuration = 8.0;
    // Set playing beforehand so that the check after the drop shows that the import stops the
    // music.
    harness->kernel.setMusicPlaying (true);

    auto& placeholder = harness->page->getVideoPlayer().videoPlaceholder;
    // Calls the drop callback directly with one full path, as JUCE does when the mouse button is
    // released. The position lies near the placeholder's top left corner.
    placeholder.filesDropped ({ clip.getFullPathName() }, 10, 10);

    EXPECT_FALSE (harness->kernel.isMusicPlaying());
    EXPECT_EQ (harness->controller.getVideoUrl(), juce::URL (clip));
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectVideo);
    EXPECT_GT (sourcePeak(), 0.1f);
}

TEST_F (PlayerPageImportDisplay, AVideoWithoutSoundLeavesTrackOneSilentAndTheCaptionHidden)
{
    harness = std::make_unique<PlayerPageHarness>();
    auto silentSpec = withSound (6.0);
    // Without an audio codec the clip is written with a video stream alone, which the error text
    // expected below confirms.
    silentSpec.audioCodec = {};
    const auto withAudio = makeClip ("voice.mp4", withSound (6.0));
    const auto silent = makeClip ("silent.mp4", silentSpec);

    // The video with sound comes first, so that track 1, the extracted file and the caption hold
    // something that the silent import has to clear.
    ASSERT_TRUE (harness->importVideo (withAudio, 6.0));
    ASSERT_TRUE (captionShown());

    // Captures just the second import, so the message found cannot come from the first.
    // GetCapturedStderr() ends the capture and hands over the text.
    testing::internal::CaptureStderr();
    ASSERT_TRUE (harness->importVideo (silent, 6.0));
    const auto errors = testing::internal::GetCapturedStderr();

    EXPECT_NE (errors.find ("\u274c Error: No audio stream found.\n"), std::string::npos) << errors;
    EXPECT_FALSE (sourceAudioFile().exists());
    EXPECT_EQ (sourcePeak(), 0.0f);
    EXPECT_FALSE (captionShown());
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectVideo);
    // The condition never holds, so the wait runs to its limit of 100. This gives a message box
    // that opens late the time to appear before the check that there is none.
    harness->waitUntil ([]
                        { return false; },
                        100);
    EXPECT_TRUE (messageboxes::openBoxes().empty());
}

TEST_F (PlayerPageImportDisplay, ASkippedExtractionNeverLoadsTheEarlierSound)
{
    harness = std::make_unique<PlayerPageHarness>();
    const auto clip = makeClip ("first.mp4", withSound (6.0));
    ASSERT_TRUE (harness->importVideo (clip, 6.0));
    ASSERT_GT (sourcePeak(), 0.1f);

    // A URL from which no sound can be extracted, with the name that a failure is traced by.
    struct Case
    {
        const char* name;
        juce::URL url;
    };

    const Case cases[] = {
        { "a missing file", juce::URL (folder.getChildFile ("gone.mp4")) },
        { "a folder", juce::URL (folder) },
        { "not a local file", juce::URL ("http://127.0.0.1:9/clip.mp4") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The good clip is imported again before each case. After the first case the file and the
        // track are already empty, so without this the later cases would pass whatever the load
        // did.
        ASSERT_TRUE (harness->importVideo (clip, 6.0));
        ASSERT_TRUE (sourceAudioFile().existsAsFile());

        harness->backend->nextDuration = 6.0;
        // Sets the project's video by hand and then loads it, which gets past the file dialog and
        // lets the test use URLs that a chooser would not return.
        harness->controller.setVideoUrl (juce::URL (c.url));
        // With false, true the load records a history entry, as the last part of this test shows;
        // undo and redo pass true, false and record none.
        harness->page->loadProjectVideo (false, true);

        EXPECT_FALSE (sourceAudioFile().exists());
        EXPECT_EQ (sourcePeak(), 0.0f);
        EXPECT_FALSE (captionShown());
    }

    // No video at all: a new project records "NewProject" and an empty song.
    harness->controller.setVideoUrl (juce::URL());
    harness->page->loadProjectVideo (false, true);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::NewProject);
    // The song is empty too, although the clip and its arrangement were there a moment ago.
    EXPECT_EQ (harness->kernel.getMusicLength(), 0u);
}

TEST_F (PlayerPageImportDisplay, AFileThatCannotBeLoadedShowsTheLoadErrorAndChangesNothing)
{
    PlayerPageHarness::Options options;
    // This test sets no load result or duration on the backend: the files themselves have to be
    // refused, with the messages listed below.
    options.realVideo = true;
    harness = std::make_unique<PlayerPageHarness> (options);
    // Text under a video's extension, so the name alone gives no ground for refusing it and the
    // contents have to be read.
    const auto garbage = folder.getChildFile ("notes.mp4");
    ASSERT_TRUE (garbage.replaceWithText ("not a video at all"));
    const auto clips = folder.getChildFile ("clips.mp4");
    // A folder whose name ends like a video's, so the refusal has to come from its being a folder.
    ASSERT_TRUE (clips.createDirectory());
    auto& player = harness->page->getVideoPlayer();

    struct Case
    {
        const char* name;
        juce::File chosen;
        const char* message;
        bool dropped;
    };

    const Case cases[] = {
        { "a text file chosen", garbage, "Invalid file format", false },
        { "a folder chosen", clips, "This is a folder, not a file", false },
        { "a text file dropped", garbage, "Invalid file format", true },
    };

    // Runs the three cases with the check given, so the same failures can be tried with and
    // without a video in the project. The ASSERT inside leaves the lambda and not the test, and
    // needs the lambda to return nothing.
    const auto tryEach = [&] (const std::function<void()>& expectUnchanged)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);

            // The drop and the dialog are separate ways in and have to end in the same message
            // box.
            if (c.dropped)
            {
                player.videoPlaceholder.filesDropped ({ c.chosen.getFullPathName() }, 10, 10);
            }
            else
            {
                harness->page->importVideoRequested();
                harness->videoChooser->answer (c.chosen);
            }

            auto* box = messageboxes::waitFor ("Couldn't load the file!");
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (messageboxes::message (*box), c.message);
            // Checked while the box is still open, so the project must already be unchanged when
            // the user reads the message.
            expectUnchanged();
            // Closed before the next case, or waitFor() could find this box again and compare the
            // wrong message.
            messageboxes::closeAll();
        }
    };

    // Before any video.
    tryEach ([&]
             {
                 EXPECT_TRUE (harness->controller.getHistory().empty());
                 // There is no song object at all yet, unlike after a new project, where the song
                 // exists with length 0.
                 EXPECT_EQ (harness->kernel.getMusicSong(), nullptr);
                 EXPECT_TRUE (harness->controller.getVideoUrl().isEmpty());
                 EXPECT_FALSE (player.hasVideo()); });

    // Over a video and its arrangement: the project keeps its video, which
    // is shown again, and a save would store it.
    const auto clip = makeClip ("beach.mp4", withSound (8.0));
    ASSERT_TRUE (harness->importVideo (clip, 8.0));
    // Taken after the good import and compared after each failed load, so a single added entry,
    // moved section or lost note would show.
    const auto entries = harness->controller.getHistory().size();
    const auto starts = harness->sectionStarts();
    const auto events = harness->controller.getProject().score.events.size();
    const auto name = player.mediaSelector.videoFileButton.getButtonText();
    ASSERT_EQ (name, "beach.mp4");

    tryEach ([&]
             {
                 EXPECT_EQ (harness->controller.getVideoUrl().toString (true), juce::URL (clip).toString (true));
                 EXPECT_EQ (player.mediaSelector.videoFileButton.getButtonText(), name);
                 EXPECT_TRUE (player.hasVideo());
                 EXPECT_EQ (player.getVideo().getVideoURL().toString (true), juce::URL (clip).toString (true));
                 // The tolerance allows for an encoded length that is not exactly 8 s, since a
                 // video ends on a whole frame.
                 EXPECT_NEAR (player.getVideo().getVideoDuration(), 8.0, 0.1);
                 EXPECT_EQ (harness->controller.getHistory().size(), entries);
                 EXPECT_EQ (harness->sectionStarts(), starts);
                 EXPECT_EQ (harness->controller.getProject().score.events.size(), events); });
}

TEST_F (PlayerPageImportDisplay, AVideoWhoseSoundCannotBeReadIsImportedWithoutItAndTheUserIsTold)
{
    harness = std::make_unique<PlayerPageHarness>();
    const auto first = makeClip ("first.mp4", withSound (6.0));

    // A sound track in a format no decoder here reads: a Matroska file whose
    // track names a codec of its own.
    auto plainSound = withSound (8.0);
    // Uncompressed sound is used because its Matroska codec name is known and stands as plain text
    // in the file, where it can be replaced.
    plainSound.audioCodec = "pcm_s16le";
    const auto made = makeClip ("made.mkv", plainSound);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (made.loadFileAsData (bytes));
    // Both names are 13 characters long. Matroska stores the size of each element before it, so a
    // name of another length would shift what follows and damage the whole file, not just the
    // sound track.
    const juce::String known ("A_PCM/INT/LIT"), unknown ("A_VELMORA/ODD");
    auto* data = static_cast<char*> (bytes.getData());
    const auto found = std::search (data, data + bytes.getSize(), known.toRawUTF8(), known.toRawUTF8() + known.length());
    // std::search returns the end when the name is not found, and the copy below would then write
    // past the block.
    ASSERT_NE (found, data + bytes.getSize());
    std::copy (unknown.toRawUTF8(), unknown.toRawUTF8() + unknown.length(), found);
    // The space in the name also tests that the message quotes the file name as it is.
    const auto odd = folder.getChildFile ("odd sound.mkv");
    ASSERT_TRUE (odd.replaceWithData (bytes.getData(), bytes.getSize()));

    // Gives track 1 a sound to lose, so the silence checked after the odd file is a change and not
    // the starting state.
    ASSERT_TRUE (harness->importVideo (first, 6.0));
    ASSERT_GT (sourcePeak(), 0.1f);
    EXPECT_TRUE (messageboxes::openBoxes().empty());

    ASSERT_TRUE (harness->importVideo (odd, 8.0));
    auto* box = messageboxes::waitFor (PlayerPage::soundUnavailableTitle);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageboxes::message (*box), "\"odd sound.mkv\" is shown, but its own sound could not be read: "
                                             "only the music will play under it.\n\nNo decoder for the audio stream.");
    // Saved before the boxes are closed, so that the picture includes the box.
    gallery::save ("import-sound-unavailable", messageboxes::snapshotWithBoxes (*harness->page));
    messageboxes::closeAll();

    // The rest of the import is as for any video: its sections, its
    // arrangement, its entry; only the earlier video's sound is gone.
    EXPECT_EQ (harness->controller.getVideoUrl(), juce::URL (odd));
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::SelectVideo);
    EXPECT_GT (harness->controller.getNumSections(), 0);
    EXPECT_GT (harness->kernel.getMusicLength(), 0u);
    EXPECT_EQ (sourcePeak(), 0.0f);
    EXPECT_FALSE (sourceAudioFile().exists());

    // Going back and forth reloads the video without telling again.
    auto& controller = harness->controller;
    // undo() restores the project's state in the controller, and the page then loads the video
    // named there. The order matters: a load before it would take the video of the state being
    // left.
    ASSERT_TRUE (controller.undo());
    harness->page->loadProjectVideo (true, false);
    // The extracted file was gone after the odd video, so this sound has to be taken from
    // first.mp4 anew.
    EXPECT_GT (sourcePeak(), 0.1f);
    ASSERT_TRUE (controller.redo());
    harness->page->loadProjectVideo (true, false);
    EXPECT_EQ (sourcePeak(), 0.0f);
    EXPECT_TRUE (messageboxes::openBoxes().empty());
}

TEST_F (PlayerPageImportDisplay, UndoAndRedoReloadTheVideoAndRecordNothing)
{
    harness = std::make_unique<PlayerPageHarness>();
    const auto first = makeClip ("first.mp4", withSound (8.0));
    const auto second = makeClip ("second.mp4", withSound (12.0));
    auto& controller = harness->controller;
    auto& page = *harness->page;

    ASSERT_TRUE (harness->importVideo (first, 8.0));
    ASSERT_TRUE (harness->importVideo (second, 12.0));
    const auto entries = controller.getHistory().size();

    ASSERT_TRUE (controller.undo());
    page.loadProjectVideo (true, false);
    EXPECT_EQ (controller.getVideoUrl(), juce::URL (first));
    // The size stays the same after an undo, as the entry undone is kept for redo and the load
    // adds none.
    EXPECT_EQ (controller.getHistory().size(), entries);
    EXPECT_GT (sourcePeak(), 0.1f);

    ASSERT_TRUE (controller.redo());
    page.loadProjectVideo (true, false);
    EXPECT_EQ (controller.getVideoUrl(), juce::URL (second));
    EXPECT_EQ (controller.getHistory().size(), entries);

    // An undo whose video has gone: the load fails, and the boxes were made
    // again from the restored project before it, so they show live sections.
    ASSERT_TRUE (first.moveFileTo (folder.getChildFile ("elsewhere.mp4")));
    // The file has been moved away on disk, and the backend is also told to fail, since its
    // answers are set by the test.
    harness->backend->nextLoadResult = juce::Result::fail ("File not found");
    ASSERT_TRUE (controller.undo());
    page.loadProjectVideo (true, false);
    // Clears a box the failed load may have opened, so it does not stay open into the rest of the
    // test.
    messageboxes::closeAll();

    auto& scoreView = page.getVideoPlayer().transport.timelineSlider.scoreView;
    const auto& views = scoreView.getSectionViews();
    // Fatal because the loop below uses one index for both lists and would otherwise run past the
    // shorter one.
    ASSERT_EQ (static_cast<int> (views.size()), controller.getNumSections());

    // Compares addresses, not contents: a view still pointing at a section of the project before
    // the undo would fail even if the two sections looked alike.
    for (size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ (views[i]->section, controller.getSection (static_cast<int> (i)));

    // Painting and a click on the lanes read the sections: under the
    // sanitizer a freed one would stop the run here.
    page.getVideoPlayer().refreshSectionViews();
    // An image off screen is enough, since the painting is done for the reads it makes and its
    // pixels are not compared.
    juce::Image image (juce::Image::ARGB, 1280, 800, true);
    juce::Graphics g (image);
    page.paintEntireComponent (g, false);
}

//==============================================================================
namespace
{
// Drives the whole editor by menu commands and file choosers instead of the page alone. After each
// step expectShown() checks the name both as the button's text and as painted pixels.
struct PlayerPageVideoNameDisplay : public ShellEditorTest
{
    // Looked up at each call, so no reference to the button is kept from one step to the next.
    juce::TextButton& videoButton() { return editor->main->getPlayerPage().getVideoPlayer().mediaSelector.videoFileButton; }

    /** Paints the video button alone, as a repaint of its own area does,
        and compares it with the same button showing the expected name. */
    void expectShown (const juce::String& name)
    {
        auto& button = videoButton();
        EXPECT_EQ (button.getButtonText(), name);

        juce::TextButton reference (name);
        // The two pictures can match only if look, size and text are the same, so the first two
        // are copied from the real button and the text is left as the one possible difference.
        reference.setLookAndFeel (&button.getLookAndFeel());
        reference.setBounds (button.getLocalBounds());
        const auto shown = button.createComponentSnapshot (button.getLocalBounds());
        const auto expected = reference.createComponentSnapshot (reference.getLocalBounds());
        // Lets go of the borrowed look and feel before the reference button is destroyed.
        reference.setLookAndFeel (nullptr);

        // Counted first and checked once, so a wrong name gives one failure and not one for each
        // pixel.
        int differing = 0;

        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "the painted button does not show " << name;
    }

    /** Restores the oldest entry of the history through the history pop-up. */
    void restoreOldestEntry()
    {
        auto& page = editor->main->getPlayerPage();
        page.openHistoryPopUp (false, false);
        // Waits until the call-out both exists and is on screen, since the click below needs a
        // list that has been laid out.
        ASSERT_TRUE (PopUpHarness::waitUntil ([&page] { return page.getOpenCallOut() != nullptr && page.getOpenCallOut()->isShowing(); }));

        // Stays null if the call-out has no history among its children, which the assertion after
        // the loop catches before the pointer is used.
        HistoryPopUp* popUp = nullptr;

        for (auto* child : page.getOpenCallOut()->getChildren())
            if (auto* history = dynamic_cast<HistoryPopUp*> (child))
                popUp = history;

        ASSERT_NE (popUp, nullptr);
        auto& list = popUp->actionsPage.getListBox();
        // The newest entry is at the top, so the oldest is the last row: with three entries, row
        // 2. Passing true gives the row's position relative to the list itself, matching the
        // component that is clicked.
        PopUpHarness::click (list, list.getRowPosition (popUp->actionsPage.getNumItems() - 1, true).getCentre());
        // Closes the pop-up so that the next step starts from the plain page.
        page.dismissPopUp();
    }
};
} // namespace

TEST_F (PlayerPageVideoNameDisplay, TheImportVideoButtonShowsTheProjectsVideoAtOnce)
{
    const auto first = editor->makeVideo ("first.mp4", 2.0);
    const auto second = editor->makeVideo ("second clip.mp4", 2.0);
    const auto projectFile = editor->folder.getChildFile ("two clips.zelq");
    // The text shown while the project has no video; the steps below come back to it after a
    // restore and after a new project.
    expectShown ("[video_file]");

    // The steps form one sequence: each starts from the state the one before it left, so they
    // cannot be reordered or run alone. For instance, "open" reads the project saved in "redo
    // again".
    const struct
    {
        const char* occasion;
        std::function<void (PlayerPageVideoNameDisplay&)> act;
        juce::String shown;
    } steps[] = {
        { "import", [&] (auto& t) { t.editor->invoke (MenuCommandId::importVideo);
                                    // The command opens the chooser and the answer then completes
                                    // it, so the two calls have to come in this order.
                                    t.editor->answer (fileChooserKinds::videoFile, first); }, "first.mp4" },
        { "another import", [&] (auto& t) { t.editor->invoke (MenuCommandId::importVideo);
                                            t.editor->answer (fileChooserKinds::videoFile, second); }, "second clip.mp4" },
        { "undo", [] (auto& t) { t.editor->invoke (MenuCommandId::undo); }, "first.mp4" },
        { "redo", [] (auto& t) { t.editor->invoke (MenuCommandId::redo); }, "second clip.mp4" },
        { "restore", [] (auto& t) { t.restoreOldestEntry(); }, "[video_file]" },
        { "redo again", [&] (auto& t) { t.editor->invoke (MenuCommandId::redo);
                                        // The restore went back to the entry without a video, so
                                        // two redos are needed: one to first.mp4 and one to second
                                        // clip.mp4, which is then saved.
                                        t.editor->invoke (MenuCommandId::redo);
                                        t.editor->invoke (MenuCommandId::saveProjectAs);
                                        t.editor->answer (fileChooserKinds::saveFile, projectFile);
                                        // Empties the page after the save, so the name expected by
                                        // the next step can come only from the opened file.
                                        t.editor->invoke (MenuCommandId::newProject); }, "[video_file]" },
        { "open", [&] (auto& t) { t.editor->main->requestOpenProject (juce::URL (projectFile)); }, "second clip.mp4" },
        { "missing video found", [&] (auto& t) {
              const auto moved = t.editor->folder.getChildFile ("found again.mp4");
              // Moved after the project was saved with the old path, so opening it finds no video
              // there. If an assertion fails here it ends this lambda alone, and the name is still
              // checked afterwards.
              ASSERT_TRUE (second.moveFileTo (moved));
              t.editor->main->openProject (juce::URL (projectFile));
              auto* box = messageboxes::waitFor ("Missing video URL.", 60000);
              ASSERT_NE (box, nullptr);
              messageboxes::press (*box, "Retrieve video");
              // Answers the chooser opened by the button just pressed. The new name then has to
              // replace the one stored in the project.
              t.editor->answer (fileChooserKinds::missingVideo, moved); }, "found again.mp4" },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.occasion);
        step.act (*this);
        // No wait is written between the action and this check, as the name has to be right as
        // soon as the action is over.
        expectShown (step.shown);
    }

    // Taken after the last step, so the picture shows the selector with "found again.mp4".
    gallery::saveComponent ("media-selector-after-a-found-video", editor->main->getPlayerPage().getVideoPlayer().mediaSelector);
}
