// The editor driven as a user drives it, through the real window: a clip
// imported through the video dialog, section edits by the mouse and the
// keys, undo and redo, the project saved and opened again, a moved video
// found again, the exports read back, the help pages and the quit check.

#include "EndToEnd.h"

#include "app/commands/WebPages.h"
#include "services/files/ProjectFile.h"
#include "model/project/ProjectData.h"
#include "model/project/Score.h"
#include "platform/files/UserFolders.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/HistoryPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SectionSettingsPopUp.h"
#include "ui/popups/SnapshotPopUp.h"
#include "ui/popups/VolumePopUp.h"
#include "ui/selector/AudioTrackSelectorPopUp.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MediaProbe.h"
#include "support/MessageBoxes.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

namespace
{
/** The first component of that type in or under root. */
template <typename Type>
Type* findInside (juce::Component* root)
{
    if (root == nullptr)
        return nullptr;

    if (auto* found = dynamic_cast<Type*> (root))
        return found;

    for (auto* child : root->getChildren())
        if (auto* found = findInside<Type> (child))
            return found;

    return nullptr;
}

const auto ctrlDown = juce::ModifierKeys::ctrlModifier;
const auto shiftDown = juce::ModifierKeys::shiftModifier;

juce::String openMessages()
{
    juce::StringArray texts;

    for (auto* box : messageboxes::openBoxes())
        texts.add (box->getName() + ": " + messageboxes::message (*box));

    return texts.joinIntoString ("; ");
}

struct EndToEndEditorDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";
    }

    /** Signed in with a full store, then the clip imported. */
    void startWithClip (e2e::Setup setup = {}, double seconds = 30.0)
    {
        world = std::make_unique<e2e::World> (setup);
        ASSERT_TRUE (world->signInToEditor()) << messageboxes::openTitles().joinIntoString (", ");
        clip = world->makeClip ("beach.mp4", seconds);
        ASSERT_TRUE (world->importClip (clip)) << juce::String (static_cast<int> (world->lastEntry()));
    }

    PlayerPage& page() { return world->main().getPlayerPage(); }
    ProjectDataController& project() { return world->main().getProjectDataController(); }
    TimelineSlider& timeline() { return page().getVideoPlayer().transport.timelineSlider; }

    /** Presses a key as the window delivers it: to the focused component,
        then up through its parents' key listeners (the page's keys, then
        the command shortcuts). */
    bool press (const juce::KeyPress& key)
    {
        return world->press (key);
    }

    /** Saves through Ctrl+S; a project without a file asks where. */
    void saveAs (const juce::File& file)
    {
        ASSERT_TRUE (press (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
        ASSERT_TRUE (world->waitForDialog (fileChooserKinds::saveFile));
        world->answerDialog (fileChooserKinds::saveFile, file);
    }

    /** A new project (Ctrl+Shift+N, which forgets the one shown), then the
        saved file opened again through Ctrl+O; waits for its video. */
    void reopen (const juce::File& projectFile)
    {
        ASSERT_TRUE (press (juce::KeyPress ('n', ctrlDown | shiftDown, 0)));
        ASSERT_TRUE (shelltest::pumpUntil ([&]
                                           { return ! page().hasVideo() && project().getSnapshots().empty(); },
                                           60000));
        ASSERT_TRUE (press (juce::KeyPress ('o', ctrlDown, 0)));
        ASSERT_TRUE (world->waitForDialog (fileChooserKinds::openProject));
        world->answerDialog (fileChooserKinds::openProject, projectFile);
        ASSERT_TRUE (shelltest::pumpUntil ([&]
                                           { return world->lastEntry() == HistoryActionType::LoadProject && page().hasVideo(); },
                                           60000))
            << openMessages();
    }

    /** Music length in samples and a sum of its samples weighted by place:
        equal for equal music, different after a render of new content. */
    double musicFingerprint()
    {
        auto& kernel = world->main().getAudioKernel();
        const float* const* channels = nullptr;
        uint64_t length = 0;
        kernel.getTrackBuffer (0, &channels, &length);
        double sum = static_cast<double> (length);

        for (uint64_t i = 0; i < length; i += 7)
            sum += static_cast<double> (channels[0][i]) * static_cast<double> (i % 1013 + 1);

        return sum;
    }

    /** The pop-up of that type once its box shows (waiting at most
        timeoutMs), or null. */
    template <typename PopUp>
    PopUp* waitForPopUp (int timeoutMs = 60000)
    {
        PopUp* popUp = nullptr;
        shelltest::pumpUntil ([&]
                              { return (popUp = findInside<PopUp> (page().getOpenCallOut())) != nullptr && popUp->isShowing(); },
                              timeoutMs);
        return popUp;
    }

    /** Pumps until the page has no pop-up open and the closed one's window has
        gone too (it goes a moment later): until then it may still lie
        under the position of the test's next mouse event. */
    bool waitForNoPopUp (int timeoutMs = 60000)
    {
        return shelltest::pumpUntil ([&]
                                     { return page().getOpenCallOut() == nullptr && ! page().isSelectorOpen()
                                              && PopUpHarness::countOpenBoxes() == 0; },
                                     timeoutMs);
    }

    /** The window's content with the page's open box drawn where it
        shows, as the gallery keeps it, once the snapshot's flash is over. */
    juce::Image pictureWithPopUp()
    {
        shelltest::pumpUntil ([&]
                              { return ! page().getFlashOverlay().isVisible(); },
                              60000);
        auto& content = world->main();
        auto image = content.createComponentSnapshot (content.getLocalBounds());

        if (auto* box = page().getOpenCallOut())
        {
            juce::Graphics g (image);
            g.drawImageAt (box->createComponentSnapshot (box->getLocalBounds()),
                           box->getScreenX() - content.getScreenX(), box->getScreenY() - content.getScreenY());
        }

        return image;
    }

    void clickOn (juce::Component& component)
    {
        world->click (component, component.getLocalBounds().getCentre().toFloat());
    }

    std::unique_ptr<e2e::World> world;
    juce::File clip;
};

} // namespace

TEST_F (EndToEndEditorDisplay, EditsByMouseAndKeysUndoRedoSaveAndOpenAgain)
{
    startWithClip();
    EXPECT_EQ (world->historyTypes(), std::vector<HistoryActionType> ({ HistoryActionType::NewProject, HistoryActionType::SelectVideo }));
    EXPECT_EQ (localFileOf (project().getVideoUrl()), clip);
    EXPECT_NEAR (page().getVideoPlayer().getVideoLength(), 30.0, 0.1);
    EXPECT_GT (world->main().getAudioKernel().getMusicLength(), 0u);
    gallery::saveComponent ("EndToEnd-EditorWithClip", world->main());

    auto boxes = world->sectionBoxes();
    ASSERT_GE (boxes.size(), 3u) << world->sectionLayout().joinIntoString (" ");

    // The second box dragged by its body past the third: the two swap.
    {
        const auto before = world->sectionLayout();
        const auto fingerprint = musicFingerprint();
        auto* box = boxes[1];
        const auto middle = box->getLocalBounds().getCentre().toFloat();
        const auto distance = static_cast<float> (boxes[2]->getRight() - box->getX());
        world->dragBy (*box, middle, { distance, 0.0f });

        EXPECT_EQ (world->lastEntry(), HistoryActionType::MoveSection);
        EXPECT_NE (world->sectionLayout(), before) << before.joinIntoString (" ");
        EXPECT_NE (musicFingerprint(), fingerprint) << "the music was not rendered for the move";
    }

    // The third box's left grip dragged a little to the right: the boundary
    // between the second and third moves, on a whole beat.
    {
        boxes = world->sectionBoxes();
        auto* box = boxes[2];
        const auto start = project().getSection (2)->scoreTime.toBeats();
        const juce::Point<float> grip (4.0f, static_cast<float> (box->getHeight() / 2));
        const auto beatWidth = static_cast<float> (box->getParentWidth()) / static_cast<float> (timeline().getLength() * timeline().getBpm() / 60.0);
        world->dragBy (*box, grip, { beatWidth * 1.6f, 0.0f });

        EXPECT_EQ (world->lastEntry(), HistoryActionType::ChangeSectionLength);
        const auto moved = project().getSection (2)->scoreTime.toBeats();
        EXPECT_GT (moved, start) << world->sectionLayout().joinIntoString (" ");
        EXPECT_EQ (moved, std::floor (moved));
    }

    // A click on the timeline's ruler moves the playhead; Up then changes
    // the type of the section under it, Right moves it on by a second.
    {
        auto& slider = timeline();
        const auto x = static_cast<float> (slider.getWidth()) * 0.9f;
        world->click (slider, { x, 3.0f });
        const auto seconds = slider.getValue();
        EXPECT_GT (seconds, 5.0);

        auto* view = page().getVideoPlayer().findSectionAt();
        ASSERT_NE (view, nullptr);
        const auto type = static_cast<int> (view->section->type);
        ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_EQ (world->lastEntry(), HistoryActionType::ChangeSectionType);
        EXPECT_EQ (static_cast<int> (page().getVideoPlayer().findSectionAt()->section->type), (type + 1) % 6);

        ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::leftKey)));
        EXPECT_TRUE (shelltest::pumpUntil ([&]
                                           { return std::abs (page().getVideoPlayer().getVideo().getPlayPosition() - (seconds - 1.0)) < 0.2; },
                                           60000))
            << page().getVideoPlayer().getVideo().getPlayPosition();
    }

    // The "+" button splits the section under the playhead.
    const auto sectionsBeforeAdd = project().getNumSections();
    const auto layoutBeforeAdd = world->sectionLayout();
    {
        auto& add = page().getVideoPlayer().transport.addSectionButton;
        world->click (add, add.getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (world->lastEntry(), HistoryActionType::AddSection);
        EXPECT_EQ (project().getNumSections(), sectionsBeforeAdd + 1);
        EXPECT_EQ (world->sectionBoxes().size(), static_cast<size_t> (sectionsBeforeAdd + 1));
    }
    const auto layoutAfterAdd = world->sectionLayout();
    const auto musicAfterAdd = musicFingerprint();
    gallery::saveComponent ("EndToEnd-EditorEdited", world->main());

    // Undo and redo by their shortcuts: the boxes, the project and the music
    // follow.
    ASSERT_TRUE (press (juce::KeyPress ('z', ctrlDown, 0)));
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return world->sectionLayout() == layoutBeforeAdd; },
                                       60000))
        << world->sectionLayout().joinIntoString (" ");
    EXPECT_EQ (world->sectionBoxes().size(), static_cast<size_t> (sectionsBeforeAdd));

    ASSERT_TRUE (press (juce::KeyPress ('z', ctrlDown | shiftDown, 0)));
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return world->sectionLayout() == layoutAfterAdd && page().hasVideo(); },
                                       60000))
        << world->sectionLayout().joinIntoString (" ");
    EXPECT_EQ (world->sectionBoxes().size(), static_cast<size_t> (sectionsBeforeAdd + 1));
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return musicFingerprint() == musicAfterAdd; },
                                       60000))
        << "the redone project's music differs from the music of the edit";

    // Saved: the dialog proposes the video's name; the file holds the
    // sections and the video, and the project is clean.
    const auto savedJson = projectToJson (project().getProject());
    const auto musicLengthAfterAdd = world->main().getAudioKernel().getMusicLength();
    const auto projectFile = world->folder.getChildFile ("beach.zelq");
    saveAs (world->folder.getChildFile ("beach"));
    ASSERT_TRUE (projectFile.existsAsFile());
    EXPECT_EQ (world->main().getCurrentProjectUrl(), juce::URL (projectFile));
    EXPECT_FALSE (project().isDirty());
    EXPECT_TRUE (projectFile.loadFileAsString().contains ("beach.mp4"));

    // One more edit, then the saved file opened again: the question about
    // the unsaved edit, "Don't Save", and the saved project is back.
    ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (world->lastEntry(), HistoryActionType::ChangeSectionType);
    EXPECT_NE (world->sectionLayout(), layoutAfterAdd);

    ASSERT_TRUE (press (juce::KeyPress ('o', ctrlDown, 0)));
    ASSERT_TRUE (world->waitForDialog (fileChooserKinds::openProject));
    world->answerDialog (fileChooserKinds::openProject, projectFile);
    auto* question = messageboxes::waitFor ("", 60000);
    ASSERT_NE (question, nullptr) << messageboxes::openTitles().joinIntoString (", ");
    EXPECT_EQ (messageboxes::message (*question), "Save changes before closing?");
    EXPECT_TRUE (messageboxes::press (*question, "Don't Save"));

    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return world->lastEntry() == HistoryActionType::LoadProject && page().hasVideo(); },
                                       60000));
    EXPECT_EQ (world->sectionLayout(), layoutAfterAdd);
    EXPECT_EQ (world->sectionBoxes().size(), static_cast<size_t> (sectionsBeforeAdd + 1));
    EXPECT_EQ (localFileOf (project().getVideoUrl()), clip);
    EXPECT_EQ (projectFile.getFullPathName(), localFileOf (world->main().getCurrentProjectUrl()).getFullPathName());
    // The file keeps times in whole beats (fades and fractions of a beat
    // are not stored), so the music is as long as before, not equal to it.
    EXPECT_EQ (projectToJson (project().getProject()), savedJson);
    EXPECT_EQ (world->main().getAudioKernel().getMusicLength(), musicLengthAfterAdd);
}

namespace
{
/** The open box whose message is that text, waiting for it (at most
    timeoutMs); null when none came. */
juce::AlertWindow* waitForBoxSaying (const juce::String& text, int timeoutMs = 60000)
{
    juce::AlertWindow* found = nullptr;
    shelltest::pumpUntil ([&]
                          {
        for (auto* box : messageboxes::openBoxes())
            if (messageboxes::message (*box) == text)
                found = box;

        return found != nullptr; },
                          timeoutMs);
    return found;
}
} // namespace

TEST_F (EndToEndEditorDisplay, AMovedVideoIsFoundAgainAndTheProjectRewritten)
{
    startWithClip();
    const auto projectFile = world->folder.getChildFile ("beach.zelq");
    saveAs (projectFile);
    ASSERT_TRUE (projectFile.existsAsFile());
    const auto layout = world->sectionLayout();

    // The clip goes to another folder; the project is opened from the menu.
    const auto moved = world->folder.getChildFile ("elsewhere").getChildFile ("beach.mp4");
    ASSERT_TRUE (moved.getParentDirectory().createDirectory());
    ASSERT_TRUE (clip.moveFileTo (moved));
    ASSERT_TRUE (world->chooseMenuItem ("File", "Open Project"));
    ASSERT_TRUE (world->waitForDialog (fileChooserKinds::openProject));
    world->answerDialog (fileChooserKinds::openProject, projectFile);

    auto* box = messageboxes::waitFor ("Missing video URL.");
    ASSERT_NE (box, nullptr) << openMessages();
    EXPECT_EQ (messageboxes::message (*box), "We couldn't find the video.");
    gallery::save ("EndToEnd-Box-MissingVideo", messageboxes::snapshotWithBoxes (world->main()));
    EXPECT_TRUE (messageboxes::press (*box, "Retrieve video"));

    // The video dialog; the clip's new place answers it.
    ASSERT_TRUE (world->waitForDialog (fileChooserKinds::missingVideo));
    world->answerDialog (fileChooserKinds::missingVideo, moved);

    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return world->lastEntry() == HistoryActionType::LoadProject && page().hasVideo(); },
                                       60000))
        << openMessages();
    EXPECT_EQ (localFileOf (project().getVideoUrl()), moved);
    EXPECT_EQ (world->sectionLayout(), layout);
    EXPECT_TRUE (messageboxes::openBoxes().empty()) << openMessages();

    // The file now names the new place: it opens without a question.
    EXPECT_TRUE (projectFile.loadFileAsString().contains ("elsewhere"));
    const auto result = openProject (juce::URL (projectFile), project(), *world->main().getSettings());
    EXPECT_EQ (result.status, ProjectOpenStatus::opened) << result.error;
}

TEST_F (EndToEndEditorDisplay, TheExportedMusicAndVideoDecodeToTheClipsLength)
{
    startWithClip ({}, 6.0);
    auto& kernel = world->main().getAudioKernel();
    const auto musicSeconds = static_cast<double> (kernel.getMusicLength()) / kernel.getSampleRate();
    EXPECT_NEAR (musicSeconds, 6.0, 0.1);

    // The music as a WAV file: 24-bit at the song's rate, as long as the clip.
    const auto wav = world->folder.getChildFile ("music.wav");
    ASSERT_TRUE (world->chooseMenuItem ("Export", "Export Audio"));
    ASSERT_TRUE (world->waitForDialog (fileChooserKinds::exportAudio));
    EXPECT_EQ (world->choosers.latest ("exportAudio")->starts.back().getFileName(), "beach - " + page().getPackageName() + ".wav");
    world->answerDialog (fileChooserKinds::exportAudio, wav);

    auto* box = waitForBoxSaying ("Your audio file has been successfully exported.");
    ASSERT_NE (box, nullptr) << openMessages();
    EXPECT_TRUE (messageboxes::press (*box, "OK"));

    const auto music = testmedia::probeMedia (wav);
    ASSERT_TRUE (music.opened);
    ASSERT_EQ (music.streams.size(), 1u);
    EXPECT_EQ (music.streams[0].codecName, "pcm_s24le");
    EXPECT_EQ (music.streams[0].sampleRate, static_cast<int> (kernel.getSampleRate()));
    EXPECT_NEAR (music.streams[0].decodedSeconds(), musicSeconds, 0.05);
    EXPECT_EQ (music.streams[0].decodeErrors, 0);

    // The video with the music: the clip's pictures and a sound track as
    // long as the clip, reported to the service when done.
    const auto video = world->folder.getChildFile ("video.mp4");
    ASSERT_TRUE (world->chooseMenuItem ("Export", "Export Video"));
    ASSERT_TRUE (world->waitForDialog (fileChooserKinds::exportVideo));
    world->answerDialog (fileChooserKinds::exportVideo, video);
    EXPECT_TRUE (page().isExportingVideo());
    EXPECT_TRUE (e2e::World::answersPromptly()) << "the window froze during the export";

    box = waitForBoxSaying ("Your video file has been successfully exported.", 60000);
    ASSERT_NE (box, nullptr) << openMessages();
    gallery::save ("EndToEnd-Box-VideoExported", messageboxes::snapshotWithBoxes (world->main()));
    EXPECT_TRUE (messageboxes::press (*box, "OK"));

    const auto merged = testmedia::probeMedia (video);
    ASSERT_TRUE (merged.opened);
    const testmedia::StreamSummary* pictures = nullptr;
    const testmedia::StreamSummary* sound = nullptr;

    for (const auto& stream : merged.streams)
        (stream.type == "video" ? pictures : sound) = &stream;

    ASSERT_NE (pictures, nullptr);
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (pictures->decodedFrames, 6 * 25);
    EXPECT_EQ (pictures->width, 64);
    EXPECT_NEAR (sound->decodedSeconds(), 6.0, 0.1);
    EXPECT_EQ (sound->decodeErrors, 0);
    EXPECT_TRUE (platform::privateTemporaryFolder().findChildFiles (juce::File::findFiles, false, "temp_*.wav").isEmpty());

    const auto reports = world->catalogue.service.waitForRequests ("api/private/logExport", 2, 60000);
    EXPECT_EQ (reports.size(), 2u);
}

TEST_F (EndToEndEditorDisplay, EachHelpPageOpensInTheBrowser)
{
    e2e::Setup setup;
    setup.withAudio = false;
    world = std::make_unique<e2e::World> (setup);
    ASSERT_TRUE (world->signInToEditor());
    const auto& account = world->main().getUserAccount();

    const std::pair<const char*, juce::String> pages[] = {
        { "Add a User", webPages::address (webPages::addUserForm) },
        { "Tutorial & FAQ", webPages::address (webPages::tutorialAndFaq) },
        { "Shortcuts", webPages::address (webPages::shortcuts) },
        { "Share Feedback", webPages::feedbackAddressForThisComputer (account.firstName, account.mail) },
        { "Terms & Conditions", webPages::address (webPages::termsAndConditions) },
        { "Privacy Policy", webPages::address (webPages::privacyPolicy) },
    };

    int count = 0;

    for (const auto& [item, address] : pages)
    {
        SCOPED_TRACE (item);
        ASSERT_TRUE (world->chooseMenuItem ("Help", item));
        const auto opened = world->browser.waitForAddresses (++count);
        ASSERT_EQ (opened.size(), count);
        EXPECT_EQ (opened[count - 1], address);

        // The page is there: the service the program talks to serves it.
        EXPECT_TRUE (address.startsWith (world->catalogue.service.getBaseUrl())) << address;
        int status = 0;
        juce::StringPairArray headers;
        auto page = juce::URL (address).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                               .withStatusCode (&status)
                                                               .withResponseHeaders (&headers)
                                                               .withConnectionTimeoutMs (30000));
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (status, 200);
        EXPECT_TRUE (headers.getValue ("Content-Type", {}).startsWith ("text/html"));
        EXPECT_TRUE (page->readEntireStreamAsString().contains ("<h1>"));
    }
}

TEST_F (EndToEndEditorDisplay, QuittingWithUnsavedChangesAsksAndCancelKeepsEverything)
{
    startWithClip ({}, 6.0);

    // Right after the import, with the focus where the browse button left
    // it, the editor's keys work.
    ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (world->lastEntry(), HistoryActionType::ChangeSectionType);
    ASSERT_TRUE (project().isDirty());
    const auto layout = world->sectionLayout();

    // Cancel: the program stays, with the edit.
    ASSERT_TRUE (world->chooseMenuItem ("File", "Quit"));
    auto* box = waitForBoxSaying ("Save changes before closing?");
    ASSERT_NE (box, nullptr) << openMessages();
    EXPECT_EQ (messageboxes::buttonTexts (*box), juce::StringArray ({ "Save", "Don't Save", "Cancel" }));
    gallery::save ("EndToEnd-Box-SaveChanges", messageboxes::snapshotWithBoxes (world->main()));
    EXPECT_TRUE (messageboxes::press (*box, "Cancel"));
    EXPECT_TRUE (e2e::World::answersPromptly());
    EXPECT_EQ (world->applicationQuits, 0);
    EXPECT_TRUE (project().isDirty());
    EXPECT_EQ (world->sectionLayout(), layout);
    EXPECT_TRUE (page().hasVideo());

    // The close button asks again; "Don't Save" lets the program end and
    // writes nothing.
    world->requestQuit();
    box = waitForBoxSaying ("Save changes before closing?");
    ASSERT_NE (box, nullptr) << openMessages();
    EXPECT_TRUE (messageboxes::press (*box, "Don't Save"));
    ASSERT_TRUE (world->waitForQuitAnswer());
    EXPECT_TRUE (world->lastQuitAnswer());
    EXPECT_TRUE (world->folder.findChildFiles (juce::File::findFiles, true, "*.zelq").isEmpty());
}

TEST_F (EndToEndEditorDisplay, QuittingWhileAVideoExportRunsEndsCleanly)
{
    startWithClip ({}, 60.0);

    const auto video = world->folder.getChildFile ("long.mp4");
    ASSERT_TRUE (world->chooseMenuItem ("Export", "Export Video"));
    ASSERT_TRUE (world->waitForDialog (fileChooserKinds::exportVideo));
    world->answerDialog (fileChooserKinds::exportVideo, video);
    ASSERT_TRUE (page().isExportingVideo());

    // The quit check knows nothing of the export: it asks about the
    // unsaved project only, and the window goes while the worker runs.
    world->requestQuit();
    auto* box = waitForBoxSaying ("Save changes before closing?");
    ASSERT_NE (box, nullptr) << openMessages();
    EXPECT_TRUE (messageboxes::press (*box, "Don't Save"));
    ASSERT_TRUE (world->waitForQuitAnswer());
    EXPECT_TRUE (world->lastQuitAnswer());
    ASSERT_TRUE (page().isExportingVideo()) << "the export ended before the window: make the clip longer";

    // The window cancels the export instead of waiting for it: no video is
    // written.
    world->closeWindow();
    EXPECT_FALSE (video.exists()) << "the window waited for the whole export";

    // Nothing arrives from the worker afterwards, and it left nothing behind.
    EXPECT_TRUE (e2e::World::answersPromptly());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_TRUE (platform::privateTemporaryFolder().findChildFiles (juce::File::findFiles, false, "temp_*.wav").isEmpty())
        << "the temporary music file was left behind";
    EXPECT_TRUE (messageboxes::openBoxes().empty()) << openMessages();
}

TEST_F (EndToEndEditorDisplay, AVolumeDragIsRecordedAndSaved)
{
    startWithClip ({}, 6.0);

    // The music's speaker button opens its volume pop-up; its slider
    // dragged to the left lowers the music and records one entry.
    auto& speaker = timeline().volumeButton;
    world->click (speaker, speaker.getLocalBounds().getCentre().toFloat());
    VolumePopUp* volume = nullptr;
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return (volume = findInside<VolumePopUp> (page().getOpenCallOut())) != nullptr && volume->isShowing(); },
                                       60000));
    gallery::saveComponent ("EndToEnd-VolumePopUp", *page().getOpenCallOut());

    const auto entries = project().getHistory().size();
    const auto gainBefore = project().getProject().scoreTrackSettings.gain;
    auto& slider = volume->slider;
    const juce::Point<float> thumb (static_cast<float> (slider.getPositionOfValue (slider.getValue())), static_cast<float> (slider.getHeight()) / 2.0f);
    world->dragBy (slider, thumb, { -static_cast<float> (slider.getWidth()) / 3.0f, 0.0f });

    const auto gainAfter = project().getProject().scoreTrackSettings.gain;
    EXPECT_LT (gainAfter, gainBefore - 1.0f);
    juce::StringArray recorded;

    for (auto i = entries; i < project().getHistory().size(); ++i)
        recorded.add (juce::String (static_cast<int> (project().getHistory()[i].getType())));

    EXPECT_EQ (project().getHistory().size(), entries + 1) << "entries recorded: " << recorded.joinIntoString (", ");
    EXPECT_EQ (world->lastEntry(), HistoryActionType::VolumeChange);
    EXPECT_FLOAT_EQ (project().getHistory().back().getDocument().scoreTrackSettings.gain, gainAfter);

    // A click beside the pop-up closes it.
    world->click (page(), { 200.0f, 450.0f });
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return page().getOpenCallOut() == nullptr; },
                                       60000));

    // Saved and opened again, the volume is still there.
    const auto projectFile = world->folder.getChildFile ("beach.zelq");
    saveAs (projectFile);
    ASSERT_TRUE (projectFile.existsAsFile());
    ASSERT_NO_FATAL_FAILURE (reopen (projectFile));
    EXPECT_FLOAT_EQ (project().getProject().scoreTrackSettings.gain, gainAfter);
}

TEST_F (EndToEndEditorDisplay, EscapeClosesEachPopUpAndACommandKeyClosesItFirst)
{
    e2e::Setup setup;
    setup.withAudio = false;
    startWithClip (setup, 12.0);

    struct Row
    {
        const char* name;
        const char* picture;
        std::function<void()> open;
        std::function<bool()> isOpen;
        /** Shift+S takes a snapshot from inside the pop-up; false where
            typed letters belong to the pop-up (its search box). */
        bool commandKeyReachesTheCommands;
    };

    const auto showing = [this] (auto* popUp)
    { return popUp != nullptr && popUp->isShowing(); };

    const Row rows[] = {
        { "volume", "Volume", [&]
          { clickOn (timeline().volumeButton); },
          [&]
          { return showing (findInside<VolumePopUp> (page().getOpenCallOut())); },
          true },
        { "export", "Export", [&]
          { clickOn (page().getVideoPlayer().exportButton); },
          [&]
          { return showing (findInside<ExportPopUp> (page().getOpenCallOut())); },
          true },
        { "section settings", "SectionSettings", [&]
          { clickOn (*world->sectionBoxes().front()); },
          [&]
          { return showing (findInside<SectionSettingsPopUp> (page().getOpenCallOut())); },
          true },
        { "remove section", "RemoveSection", [&]
          { press (juce::KeyPress (juce::KeyPress::deleteKey)); },
          [&]
          { return showing (findInside<RemoveSectionPopUp> (page().getOpenCallOut())); },
          true },
        { "history", "History", [&]
          { clickOn (page().getHistoryButton()); },
          [&]
          { return showing (findInside<HistoryPopUp> (page().getOpenCallOut())); },
          true },
        { "package selector", "PackageSelector", [&]
          { clickOn (page().getVideoPlayer().mediaSelector.vevirAzidavavButton); },
          [&]
          { return page().isSelectorOpen() && page().getOpenCallOut() != nullptr && page().getOpenCallOut()->isShowing(); },
          false },
    };

    const auto layout = world->sectionLayout();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        row.open();
        ASSERT_TRUE (shelltest::pumpUntil (row.isOpen, 60000));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        gallery::save (juce::String ("EndToEnd-PopUp-") + row.picture, pictureWithPopUp());
        press (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (waitForNoPopUp()) << "Escape left the pop-up open";

        if (! row.commandKeyReachesTheCommands)
            continue;

        // A command's key from inside the pop-up closes it, then runs.
        row.open();
        ASSERT_TRUE (shelltest::pumpUntil (row.isOpen, 60000));
        const auto snapshots = project().getSnapshots().size();
        press (juce::KeyPress ('s', shiftDown, 0));
        auto* snapshot = waitForPopUp<SnapshotPopUp>();
        ASSERT_NE (snapshot, nullptr) << "Shift+S did not reach the commands";
        press (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (waitForNoPopUp());
        EXPECT_EQ (project().getSnapshots().size(), snapshots + 1);
    }

    // None of it changed the sections.
    EXPECT_EQ (world->sectionLayout(), layout);
}

TEST_F (EndToEndEditorDisplay, ANamedSnapshotIsListedRestoredUndoneAndKeptInTheFile)
{
    e2e::Setup setup;
    setup.withAudio = false;
    startWithClip (setup, 12.0);

    // An edit, then Shift+S: the snapshot pop-up, a name typed and "OK".
    ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::upKey)));
    ASSERT_EQ (world->lastEntry(), HistoryActionType::ChangeSectionType);
    const auto layoutAtSnapshot = world->sectionLayout();
    const auto scoreAtSnapshot = scoreToJson (project().getProject().score);

    ASSERT_TRUE (press (juce::KeyPress ('s', shiftDown, 0)));
    auto* form = waitForPopUp<SnapshotPopUp>();
    ASSERT_NE (form, nullptr);
    world->typeInto (form->nameEditor, "  Before the drop ");
    gallery::save ("EndToEnd-PopUp-Snapshot", pictureWithPopUp());
    clickOn (form->okButton);
    ASSERT_TRUE (waitForNoPopUp());

    const juce::String name ("Before the drop");
    ASSERT_EQ (project().getSnapshots().size(), 1u);
    EXPECT_EQ (project().getSnapshots()[0].getSnapshotName(), name);

    // Two more edits, then the snapshots through their shortcut: the name
    // is listed, and a click on it brings that arrangement back.
    ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::downKey)));
    clickOn (page().getVideoPlayer().transport.addSectionButton);
    ASSERT_EQ (world->lastEntry(), HistoryActionType::AddSection);
    const auto layoutAfterEdits = world->sectionLayout();
    ASSERT_NE (layoutAfterEdits, layoutAtSnapshot);

    const auto restoreFromList = [&]
    {
        ASSERT_TRUE (press (juce::KeyPress ('s')));
        auto* history = waitForPopUp<HistoryPopUp>();
        ASSERT_NE (history, nullptr);
        auto& snapshots = history->snapshotsPage;
        ASSERT_TRUE (snapshots.isShowing()) << "the Snapshots tab is not the one shown";
        ASSERT_EQ (snapshots.getNumItems(), 1);
        EXPECT_EQ (snapshots.getItem (0)->getSnapshotName(), name);

        auto& list = snapshots.getListBox();
        world->click (list, list.getRowPosition (0, true).getCentre().toFloat());
        EXPECT_TRUE (shelltest::pumpUntil ([&]
                                           { return world->sectionLayout() == layoutAtSnapshot && page().hasVideo(); },
                                           60000))
            << world->sectionLayout().joinIntoString (" ");
        EXPECT_EQ (world->sectionBoxes().size(), static_cast<size_t> (layoutAtSnapshot.size()));
        EXPECT_EQ (scoreToJson (project().getProject().score), scoreAtSnapshot);
        EXPECT_TRUE (project().isCurrentSnapshot());
        EXPECT_TRUE (project().isDirty());
    };

    restoreFromList();
    gallery::save ("EndToEnd-PopUp-SnapshotsAfterRestore", pictureWithPopUp());

    // Ctrl+Z from inside the open pop-up closes it and goes back to the
    // arrangement the restore replaced.
    ASSERT_TRUE (press (juce::KeyPress ('z', ctrlDown, 0)));
    EXPECT_TRUE (waitForNoPopUp());
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return world->sectionLayout() == layoutAfterEdits && page().hasVideo(); },
                                       60000))
        << world->sectionLayout().joinIntoString (" ");

    // Saved, a new project, the file opened again: the snapshot is there by
    // its name and restores the same arrangement.
    const auto projectFile = world->folder.getChildFile ("beach.zelq");
    saveAs (projectFile);
    ASSERT_TRUE (projectFile.existsAsFile());
    ASSERT_NO_FATAL_FAILURE (reopen (projectFile));
    EXPECT_EQ (world->sectionLayout(), layoutAfterEdits);
    ASSERT_EQ (project().getSnapshots().size(), 1u);
    EXPECT_EQ (project().getSnapshots()[0].getSnapshotName(), name);

    restoreFromList();
}

TEST_F (EndToEndEditorDisplay, AnotherPackageFromTheSelectorRebuildsTheSongAndUndoBringsTheFirstBack)
{
    e2e::Setup setup;
    setup.withAudio = false;
    startWithClip (setup, 12.0);

    const auto firstName = page().getPackageName();
    const auto firstId = project().getPackageId();
    const auto firstTempo = project().getBpm();
    const auto firstMusic = musicFingerprint();

    // Saved first, so that the change is what makes the project dirty.
    saveAs (world->folder.getChildFile ("beach.zelq"));
    ASSERT_FALSE (project().isDirty());
    const auto entries = project().getHistory().size();

    // The media selector's "Change" opens the selector; the pointer over
    // another package's row shows its "Select" button, which chooses it.
    clickOn (page().getVideoPlayer().mediaSelector.vevirAzidavavButton);
    AudioTrackSelectorPopUp* selector = nullptr;
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return (selector = findInside<AudioTrackSelectorPopUp> (page().getOpenCallOut())) != nullptr && selector->isShowing(); },
                                       60000));

    Package* other = nullptr;

    for (auto* package : selector->getFilteredPackages())
        if (package->id != firstId && static_cast<double> (package->tempo) != firstTempo)
            other = package;

    ASSERT_NE (other, nullptr);
    auto* row = selector->findRowFor (other);
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (world->hoverUntil (*row, row->getLocalBounds().getCentre().toFloat(),
                                    [&] { return row->getSelectButton().isShowing(); }))
        << "no Select button under the pointer";
    clickOn (row->getSelectButton());
    ASSERT_TRUE (waitForNoPopUp());

    // The song is made again from the new package: its name, its tempo on
    // the timeline, its samples in the score, other music; one entry.
    const auto otherName = juce::String::fromUTF8 (other->name.c_str());
    EXPECT_EQ (page().getPackageName(), otherName);
    EXPECT_EQ (project().getPackageId(), other->id);
    EXPECT_EQ (project().getBpm(), static_cast<double> (other->tempo));
    EXPECT_EQ (timeline().getBpm(), static_cast<double> (other->tempo));
    EXPECT_EQ (world->lastEntry(), HistoryActionType::SelectAudioTrack);
    EXPECT_EQ (project().getHistory().size(), entries + 1);
    EXPECT_TRUE (project().isDirty());

    const auto& events = project().getProject().score.events;
    ASSERT_FALSE (events.empty());

    for (const auto& event : events)
        EXPECT_TRUE (event.sample != nullptr && (event.sample == other->sonicLogo.get() || event.sample->packId == other->id))
            << "a sample of another package in the score: " << (event.sample != nullptr ? event.sample->name + " of " + std::to_string (event.sample->packId) : "none")
            << " at " << event.start.toBeats();

    EXPECT_NE (musicFingerprint(), firstMusic);
    const auto otherMusic = musicFingerprint();

    // Undo brings the first package and its music back; redo the new one.
    ASSERT_TRUE (press (juce::KeyPress ('z', ctrlDown, 0)));
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return page().getPackageName() == firstName && page().hasVideo() && musicFingerprint() == firstMusic; },
                                       60000))
        << page().getPackageName();
    EXPECT_EQ (project().getPackageId(), firstId);
    EXPECT_EQ (timeline().getBpm(), firstTempo);

    ASSERT_TRUE (press (juce::KeyPress ('z', ctrlDown | shiftDown, 0)));
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return page().getPackageName() == otherName && page().hasVideo() && musicFingerprint() == otherMusic; },
                                       60000))
        << page().getPackageName();
    EXPECT_EQ (timeline().getBpm(), static_cast<double> (other->tempo));
}

TEST_F (EndToEndEditorDisplay, ASectionRemovedThroughItsPopUpComesBackWithUndo)
{
    e2e::Setup setup;
    setup.withAudio = false;
    // Long enough for the default layout to give every section some length.
    startWithClip (setup, 20.0);

    auto boxes = world->sectionBoxes();
    ASSERT_GE (boxes.size(), 3u) << world->sectionLayout().joinIntoString (" ");
    const auto layout = world->sectionLayout();
    const auto entries = project().getHistory().size();
    const auto removedRight = boxes[1]->getRight();

    // The playhead into the second section by a click on the ruler, then
    // Delete: the question; "Cancel" keeps the section.
    {
        auto& slider = timeline();
        const auto middle = slider.getLocalPoint (boxes[1], boxes[1]->getLocalBounds().getCentre());
        world->click (slider, { static_cast<float> (middle.x), 3.0f });
        ASSERT_TRUE (shelltest::pumpUntil ([&]
                                           { return page().getVideoPlayer().findSectionAt() == boxes[1]; },
                                           60000))
            << slider.getValue() << " s, box at " << slider.getLocalArea (boxes[1], boxes[1]->getLocalBounds()).toString()
            << " of " << slider.getWidth() << ", clicked at " << middle.x << " layout " << layout.joinIntoString (" ");
    }

    ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::deleteKey)));
    auto* question = waitForPopUp<RemoveSectionPopUp>();
    ASSERT_NE (question, nullptr);
    clickOn (question->cancelButton);
    ASSERT_TRUE (waitForNoPopUp());
    EXPECT_EQ (world->sectionLayout(), layout);
    EXPECT_EQ (project().getHistory().size(), entries);
    EXPECT_FALSE (boxes[1]->eraseButton.isVisible());

    // The pointer over the box shows its erase button; its question, then
    // "Yes, remove": the section goes and the one before it runs on to
    // where the removed one ended.
    ASSERT_TRUE (world->hoverUntil (*boxes[1], boxes[1]->getLocalBounds().getCentre().toFloat(),
                                    [&] { return boxes[1]->eraseButton.isShowing(); }))
        << "no erase button under the pointer";
    clickOn (boxes[1]->eraseButton);
    question = waitForPopUp<RemoveSectionPopUp>();
    ASSERT_NE (question, nullptr);
    clickOn (question->confirmButton);
    ASSERT_TRUE (waitForNoPopUp());

    auto expected = layout;
    expected.remove (1);
    EXPECT_EQ (world->sectionLayout(), expected);
    EXPECT_EQ (world->lastEntry(), HistoryActionType::RemoveSection);
    EXPECT_EQ (project().getHistory().size(), entries + 1);
    boxes = world->sectionBoxes();
    ASSERT_EQ (boxes.size(), static_cast<size_t> (layout.size() - 1));
    EXPECT_NEAR (boxes[0]->getRight(), removedRight, 2);

    // Undo brings it back.
    ASSERT_TRUE (press (juce::KeyPress ('z', ctrlDown, 0)));
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return world->sectionLayout() == layout && page().hasVideo(); },
                                       60000))
        << world->sectionLayout().joinIntoString (" ");
    EXPECT_EQ (world->sectionBoxes().size(), static_cast<size_t> (layout.size()));
}
