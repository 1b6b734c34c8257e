/*
 * Drives a real editor shell through its project commands and checks what each one leaves behind:
 * current file, recent list, dirty flag, history and the file on disk. A command or a direct call
 * on the main component opens a file dialog or a message box, the test answers it through the
 * support helpers, and the result is read back from the project, the settings or the file. The
 * tests for failures take a snapshot of the shell's state first and compare it after the box is
 * dismissed, so a half-finished open or save shows as a difference.
 */
#include "app/shell/MainComponent.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MessageBoxes.h"
#include "support/ShellEditor.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
struct ProjectFilesDisplay : public ShellEditorTest
{
    // Assumes the newest project stands at index 0. An empty list gives an empty string, so a
    // check that expects a file fails with a plain mismatch.
    juce::String recentFront()
    {
        const auto recent = editor->main->getSettings()->getRecentProjects();
        return recent.isEmpty() ? juce::String() : recent[0];
    }

    // Projects and videos are compared as URL text, so both sides of a comparison must be made
    // with toString (true); a plain path would never match.
    static juce::String urlOf (const juce::File& file) { return juce::URL (file).toString (true); }

    /** The box of that title with its message, or a failure. */
    static juce::AlertWindow* expectBox (const juce::String& title, const juce::String& message)
    {
        // Waits up to a minute. A null return has only been recorded as a failure and does not
        // stop the test, so callers must ASSERT on the pointer before they use it.
        auto* box = messageboxes::waitFor (title, 60000);

        if (box == nullptr)
        {
            ADD_FAILURE() << "no box \"" << title << "\"; open: " << messageboxes::openTitles().joinIntoString (", ");
            return nullptr;
        }

        // A wrong message does not withhold the box: the caller still gets it and can press its
        // button.
        EXPECT_EQ (message, messageboxes::message (*box));
        return box;
    }

    /** Saves the current project through "Save Project As ..." to that file. */
    void saveAs (const juce::File& file)
    {
        // The command has to come first, since the answer goes to the save dialog that it opens.
        editor->invoke (MenuCommandId::saveProjectAs);
        editor->answer (fileChooserKinds::saveFile, file);
    }

};

/** What the shell owns that a failed open must leave alone. */
struct ShellState
{
    // stateOf fills these by position. The two flags stand side by side with the same type, so
    // swapping them here without swapping them there still compiles and mixes them up.
    juce::String currentProject;
    std::vector<HistoryActionType> history;
    bool dirty;
    bool musicPlaying;
    juce::String video;

    // A field added to the struct must be added here as well, or a change in it goes unnoticed.
    // The tests wrap this in EXPECT_TRUE, so a failure does not say which field differs.
    bool operator== (const ShellState& other) const
    {
        return currentProject == other.currentProject && history == other.history && dirty == other.dirty && musicPlaying == other.musicPlaying && video == other.video;
    }
};

// Copies the values out, so the result stays as it was while the editor goes on changing.
ShellState stateOf (ShellEditor& editor)
{
    return { editor.currentProject(), editor.historyTypes(), editor.project().isDirty(),
             editor.main->getAudioKernel().isMusicPlaying(), editor.project().getVideoUrl().toString (true) };
}
} // namespace

// Follows one project through save, save as, new and open. The steps build on each other: the file
// written first is the one opened last, so the values noted on the way are compared at the end.
TEST_F (ProjectFilesDisplay, EachOperationSetsWhatItShould)
{
    using T = HistoryActionType;
    const auto video = editor->makeVideo ("beach.day.mp4");
    editor->importVideo (video);
    project().getProject().scoreTrackSettings.gain = -12.0f;
    editor->edit();
    // The snapshot adds nothing to the history list checked after the save, but it must come back
    // when the file is opened at the end.
    project().takeSnapshot ("First cut", juce::Colour (0xff4e2bde));
    ASSERT_TRUE (project().isDirty());

    // Save with no current file: the dialog proposes the video's name; a name
    // typed without the extension gets it.
    ASSERT_TRUE (editor->pressKey (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
    ASSERT_NE (nullptr, editor->dialog (fileChooserKinds::saveFile));
    // Only the last extension is replaced: "beach.day.mp4" becomes "beach.day.zelq", with the
    // inner dot kept.
    EXPECT_EQ (juce::String ("beach.day.zelq"), editor->dialog (fileChooserKinds::saveFile)->starts.back().getFileName());
    const auto film = editor->folder.getChildFile ("projects/film.zelq");
    editor->answer (fileChooserKinds::saveFile, editor->folder.getChildFile ("projects/film"));

    EXPECT_TRUE (film.existsAsFile());
    const auto savedSections = project().getNumSections();
    EXPECT_EQ (urlOf (film), editor->currentProject());
    EXPECT_EQ (urlOf (film), recentFront());
    EXPECT_FALSE (project().isDirty());
    // Import and edit account for the second and third entries; saving adds none.
    EXPECT_EQ ((std::vector<T>{ T::NewProject, T::SelectVideo, T::VolumeChange }), editor->historyTypes());

    // Save with the current file: no dialog, the same file.
    editor->edit();
    // Counted before the command, so the check does not depend on how many dialogs the earlier
    // save opened.
    const auto dialogs = editor->choosers.count ("saveFile");
    editor->invoke (MenuCommandId::saveProject);
    EXPECT_EQ (dialogs, editor->choosers.count ("saveFile"));
    // The helper still returns the dialog answered earlier, which must have stayed closed.
    EXPECT_FALSE (editor->dialog (fileChooserKinds::saveFile)->isOpen());
    EXPECT_FALSE (project().isDirty());
    EXPECT_EQ (urlOf (film), editor->currentProject());
    // Read after the last write to film.zelq. The edits that follow are saved to other files, so
    // opening film.zelq again must give back this value.
    const auto savedGain = project().getProject().scoreTrackSettings.gain;

    // Save As that becomes current, then one that does not (the quit road).
    const auto other = editor->folder.getChildFile ("other.zelq");
    editor->edit();
    saveAs (other);
    EXPECT_EQ (urlOf (other), editor->currentProject());
    EXPECT_EQ (urlOf (other), recentFront());
    EXPECT_FALSE (project().isDirty());

    const auto copy = editor->folder.getChildFile ("copy.zelq");
    editor->edit();
    // Stays empty until the callback runs, which tells "never called" from "called with false".
    std::optional<bool> saved;
    editor->main->saveProjectAs ([&saved] (bool ok)
                                 { saved = ok; },
                                 false);
    editor->answer (fileChooserKinds::saveFile, copy);
    EXPECT_EQ (std::optional<bool> (true), saved);
    // With false as the last argument the copy is written, goes to the front of the recent list
    // and clears the dirty flag, yet other.zelq remains the current file.
    EXPECT_EQ (urlOf (other), editor->currentProject());
    EXPECT_EQ (urlOf (copy), recentFront());
    EXPECT_FALSE (project().isDirty());
    // Three entries at the first save plus one for each of the three edits since make six, so none
    // of the saves added one.
    EXPECT_EQ (6u, project().getHistory().size());

    // New project: no current file, the recent list kept, one entry.
    editor->invoke (MenuCommandId::newProject);
    // The project was clean after the last save, so no question about changes stands between the
    // command and these results.
    EXPECT_EQ (juce::String(), editor->currentProject());
    EXPECT_EQ (urlOf (copy), recentFront());
    EXPECT_FALSE (project().isDirty());
    EXPECT_EQ ((std::vector<T>{ T::NewProject }), editor->historyTypes());
    EXPECT_TRUE (project().getVideoUrl().isEmpty());
    EXPECT_TRUE (project().getSnapshots().empty());

    // Open the first file again through the open dialog.
    editor->invoke (MenuCommandId::openProject);
    editor->answer (fileChooserKinds::openProject, film);
    EXPECT_EQ (urlOf (film), editor->currentProject());
    EXPECT_EQ (urlOf (film), recentFront());
    EXPECT_FALSE (project().isDirty());
    // Opening starts the history over with a single entry instead of adding to the old one.
    EXPECT_EQ ((std::vector<T>{ T::LoadProject }), editor->historyTypes());
    EXPECT_EQ (urlOf (video), project().getVideoUrl().toString (true));
    // The gain has been through the file's text, so a tiny rounding difference is allowed.
    EXPECT_FLOAT_EQ (savedGain, project().getProject().scoreTrackSettings.gain);
    // Fatal on a wrong count, because the next line indexes the first snapshot.
    ASSERT_EQ (1u, project().getSnapshots().size());
    EXPECT_EQ (juce::String ("First cut"), project().getSnapshots()[0].getSnapshotName());
    EXPECT_EQ (savedSections, project().getNumSections());
    EXPECT_TRUE (messageboxes::openBoxes().empty());
}

// Runs five unreadable project files through openProject against one saved state. Each must show
// the same box, and none may touch the project that is open.
TEST_F (ProjectFilesDisplay, FailedOpensShowTheirBoxAndChangeNothing)
{
    const auto video = editor->makeVideo ("clip.mp4");
    editor->importVideo (video);
    editor->edit();
    saveAs (editor->folder.getChildFile ("kept.zelq"));
    editor->edit();
    editor->main->getAudioKernel().setMusicPlaying (true);
    // The edit after the save and the running music set this state apart from that of a fresh
    // project, so a failed open that resets something on its way cannot pass unseen.
    const auto before = stateOf (*editor);

    struct Case
    {
        const char* what;
        juce::File file;
        const char* content; // null: make no file
    };

    const auto folder = editor->folder;
    // This case needs a folder with a project's name; the loop makes files only for rows with
    // content.
    folder.getChildFile ("a folder.zelq").createDirectory();

    // The rows fail at different depths: nothing to read, a folder, text that does not parse, JSON
    // of the wrong shape, and an object with the right key but a number where text belongs.
    const Case cases[] = {
        { "no such file", folder.getChildFile ("missing.zelq"), nullptr },
        { "a folder", folder.getChildFile ("a folder.zelq"), nullptr },
        { "not JSON", folder.getChildFile ("text.zelq"), "this is not a project" },
        { "JSON but not a project", folder.getChildFile ("numbers.zelq"), "[1, 2, 3]" },
        { "a video that is not text", folder.getChildFile ("typed.zelq"), "{\"videoUrl\": 7}" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.content != nullptr)
        {
            ASSERT_TRUE (c.file.replaceWithText (c.content));
        }

        // Called directly and not through the menu, so the unsaved edit raises no question before
        // the open.
        editor->main->openProject (juce::URL (c.file));
        auto* box = expectBox ("Couldn't load the file!", "The file may be corrupted or doesn't exist anymore.");
        ASSERT_NE (nullptr, box);
        EXPECT_EQ (juce::StringArray ("OK"), messageboxes::buttonTexts (*box));

        // True for the missing file alone: the folder row has no content either, but it exists.
        // The picture is therefore saved once.
        if (c.content == nullptr && ! c.file.exists())
            gallery::saveComponent ("box-couldnt-load-the-file", *box);

        // The next row waits for the same title, so this box must be closed before then.
        messageboxes::press (*box, "OK");
        EXPECT_TRUE (stateOf (*editor) == before);
    }
}

// Opens a project whose video has moved and goes through the possible answers in turn: cancel the
// box, choose a folder, cancel the dialog, choose the right file. Until the last one the shell
// must stay as it was.
TEST_F (ProjectFilesDisplay, AMovedVideoIsFoundAgain)
{
    using T = HistoryActionType;
    const auto video = editor->makeVideo ("trip.mp4");
    editor->importVideo (video);
    const auto projectFile = editor->folder.getChildFile ("trip.zelq");
    saveAs (projectFile);
    editor->invoke (MenuCommandId::newProject);

    const auto moved = editor->folder.getChildFile ("moved/trip.mp4");
    // Moving a file does not create missing folders, so the target's parent is made first.
    moved.getParentDirectory().createDirectory();
    ASSERT_TRUE (video.moveFileTo (moved));
    // Taken after the new project, so "unchanged" here means that the blank project is still open.
    const auto before = stateOf (*editor);

    // "Cancel" changes nothing.
    editor->invoke (MenuCommandId::openProject);
    editor->answer (fileChooserKinds::openProject, projectFile);
    auto* box = expectBox ("Missing video URL.", "We couldn't find the video.");
    ASSERT_NE (nullptr, box);
    EXPECT_EQ (juce::StringArray ({ "Retrieve video", "Cancel" }), messageboxes::buttonTexts (*box));
    gallery::saveComponent ("box-missing-video", *box);
    messageboxes::press (*box, "Cancel");
    EXPECT_TRUE (stateOf (*editor) == before);
    // Cancelling the box must not open the dialog that looks for the video.
    EXPECT_EQ (0, editor->choosers.count ("missingVideo"));

    // A folder is no video: the project file names it now, and the box
    // comes again.
    editor->main->openProject (juce::URL (projectFile));
    box = expectBox ("Missing video URL.", "We couldn't find the video.");
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Retrieve video");
    editor->answer (fileChooserKinds::missingVideo, moved.getParentDirectory());
    // This box comes from the choice of the folder alone, without another openProject call.
    box = expectBox ("Missing video URL.", "We couldn't find the video.");
    ASSERT_NE (nullptr, box);
    EXPECT_TRUE (stateOf (*editor) == before);

    // A cancelled dialog does nothing; the moved video opens the project.
    messageboxes::press (*box, "Retrieve video");
    // An empty file stands for a dialog closed without a choice. Unlike a wrong choice it brings
    // no new box, so the next attempt has to open the project again.
    editor->answer (fileChooserKinds::missingVideo, {});
    EXPECT_TRUE (messageboxes::openBoxes().empty());
    EXPECT_TRUE (stateOf (*editor) == before);

    editor->main->openProject (juce::URL (projectFile));
    box = expectBox ("Missing video URL.", "We couldn't find the video.");
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Retrieve video");
    editor->answer (fileChooserKinds::missingVideo, moved);

    EXPECT_TRUE (messageboxes::openBoxes().empty());
    // The current file is the project file that was asked for, although the last file chosen was
    // the video.
    EXPECT_EQ (urlOf (projectFile), editor->currentProject());
    EXPECT_EQ (urlOf (moved), project().getVideoUrl().toString (true));
    EXPECT_EQ ((std::vector<T>{ T::LoadProject }), editor->historyTypes());
    EXPECT_TRUE (editor->main->isVideoLoaded());

    // Read from disk, because the new place must be stored in the project file and not just held
    // in memory. A missing key or a value that is not text throws, which fails the test.
    const auto stored = nlohmann::json::parse (projectFile.loadFileAsString().toStdString());
    EXPECT_EQ (urlOf (moved).toStdString(), stored.at ("videoUrl").get<std::string>());
}

// The video is found but the project file can no longer be written. That must be reported, and the
// open given up as a whole.
TEST_F (ProjectFilesDisplay, AProjectFileThatCannotTakeTheFoundVideoIsReported)
{
    const auto video = editor->makeVideo ("trip.mp4");
    editor->importVideo (video);
    const auto projectFile = editor->folder.getChildFile ("trip.zelq");
    saveAs (projectFile);
    editor->invoke (MenuCommandId::newProject);
    const auto moved = editor->folder.getChildFile ("moved.mp4");
    ASSERT_TRUE (video.moveFileTo (moved));
    const auto before = stateOf (*editor);

    editor->main->openProject (juce::URL (projectFile));
    auto* box = expectBox ("Missing video URL.", "We couldn't find the video.");
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Retrieve video");

    // While the dialog is open a folder takes the project file's place: the
    // found video cannot be written into it.
    ASSERT_TRUE (projectFile.deleteFile());
    // A folder at that path makes the write fail whatever rights the user running the test has.
    ASSERT_TRUE (projectFile.createDirectory());
    editor->answer (fileChooserKinds::missingVideo, moved);

    box = messageboxes::waitFor ("Couldn't save the file!", 60000);
    ASSERT_NE (nullptr, box);
    // The message holds a path that differs between runs, so it is searched for the path and not
    // compared in full.
    EXPECT_TRUE (messageboxes::message (*box).contains (projectFile.getFullPathName()));
    messageboxes::press (*box, "OK");
    EXPECT_TRUE (messageboxes::openBoxes().empty());
    // Although the video was found, the project must not be left open with a place that its file
    // does not hold.
    EXPECT_TRUE (stateOf (*editor) == before);
    EXPECT_TRUE (projectFile.isDirectory());
}

TEST_F (ProjectFilesDisplay, AFailedSaveIsReportedAndChangesNothing)
{
    const auto video = editor->makeVideo ("clip.mp4");
    editor->importVideo (video);
    editor->edit();

    const auto blocked = editor->folder.getChildFile ("blocked.zelq");
    ASSERT_TRUE (blocked.createDirectory());
    // A save that fails must not put its file on the recent list.
    const auto recentBefore = editor->main->getSettings()->getRecentProjects();

    std::optional<bool> saved;
    editor->main->saveProjectAs ([&saved] (bool ok)
                                 { saved = ok; },
                                 true);
    editor->answer (fileChooserKinds::saveFile, blocked);

    // The callback has its answer while the error box is still open; it does not wait for "OK".
    EXPECT_EQ (std::optional<bool> (false), saved);
    auto* box = messageboxes::waitFor ("Couldn't save the file!", 60000);
    ASSERT_NE (nullptr, box);
    EXPECT_TRUE (messageboxes::message (*box).contains (blocked.getFullPathName()));
    gallery::saveComponent ("box-couldnt-save-the-file", *box);
    messageboxes::press (*box, "OK");

    EXPECT_TRUE (project().isDirty());
    // The call asked for the file to become current, but that holds only for a save that succeeds.
    EXPECT_EQ (juce::String(), editor->currentProject());
    EXPECT_EQ (recentBefore, editor->main->getSettings()->getRecentProjects());
    EXPECT_TRUE (blocked.isDirectory());

    // With the folder as the current file (it was one once), "Save Project"
    // reports the same and keeps the project dirty.
    const auto good = editor->folder.getChildFile ("good.zelq");
    // The save has to succeed first to make good.zelq the current file; only then is a folder put
    // in its place, so that "Save Project" fails without showing a dialog.
    saveAs (good);
    editor->edit();
    ASSERT_TRUE (good.deleteFile());
    ASSERT_TRUE (good.createDirectory());
    editor->invoke (MenuCommandId::saveProject);
    ASSERT_NE (nullptr, messageboxes::waitFor ("Couldn't save the file!", 60000));
    EXPECT_TRUE (project().isDirty());
}

// With no video there is nothing to save: the callback gets false within the call itself, and no
// dialog opens.
TEST_F (ProjectFilesDisplay, SaveAsWithoutVideoAnswersFalse)
{
    std::optional<bool> saved;
    editor->main->saveProjectAs ([&saved] (bool ok)
                                 { saved = ok; },
                                 true);
    EXPECT_EQ (std::optional<bool> (false), saved);
    EXPECT_EQ (0, editor->choosers.count ("saveFile"));
}
