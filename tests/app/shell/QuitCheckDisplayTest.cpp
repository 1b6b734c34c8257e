/*
 * Checks when the shell asks about unsaved changes before it quits, starts a new project or opens
 * a recent one, and what each answer leads to. A table of situations covers quitting: each row
 * builds a project state, sends the quit command, answers the question and any save dialog, then
 * compares the number of quits, the dirty flag and the files. Quits are only counted, so one
 * editor serves many requests. Answers may arrive in a later turn of the message loop, so the
 * tests pump it before they read results.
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
// Each test gets an editor and a small video of its own; within a test, startAgain brings the same
// editor back to a blank project.
struct QuitCheckDisplay : public ::testing::Test
{
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body does not run, so editor stays null.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        editor = std::make_unique<ShellEditor>();
        video = editor->makeVideo ("clip.mp4");
    }

    void TearDown() override
    {
        // Also runs after a skip, when there is no editor; resetting a null pointer does nothing.
        editor.reset();
    }

    /** Back to a new project without a question, nothing counted. */
    void startAgain()
    {
        // Boxes go first, because the tests wait for a box of any title and would take an old one
        // for the new question. The project is reset directly, since the menu command would ask
        // about changes. The counter comes last, so nothing set off by the first two steps is
        // counted.
        messageboxes::closeAll();
        editor->main->resetToNewProject();
        editor->quits = 0;
    }

    // Runs the message loop for 50 ms, so that answers posted to it are delivered before a check.
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

    std::unique_ptr<ShellEditor> editor;
    juce::File video;
};

// Each value is built by a case of the switch in TruthTable; a new one needs its case there and at
// least one row.
enum class Situation
{
    noVideoDirty,       // three entries and dirty, but no video
    videoOneEntry,      // a project just opened: its one "LoadProject" entry
    videoSaved,         // edited, then saved
    videoDirty,         // edited, no current file
    videoDirtyWithFile, // edited after a save: a current file
    videoDirtyFileGone, // edited; a folder now stands where the current file was
    undoneToFirst       // opened, edited, then undone back to the opened state
};

const char* const saveChangesQuestion = "Save changes before closing?";
} // namespace

// Each row states a project state, the answers to give and the outcome to expect. Rows share the
// editor and the two file names, so the loop clears all of them before each row.
TEST_F (QuitCheckDisplay, TruthTable)
{
    struct Row
    {
        const char* what;
        Situation situation;
        bool expectQuestion;
        const char* button;         // the answer, when the question comes
        // Empty means that no save dialog is to be answered, which differs from false, where the
        // dialog opens and is cancelled.
        std::optional<bool> saveTo; // save dialog: true a file, false cancelled
        bool expectQuit;
        bool expectDirty;
        // Rows that leave this out expect no error box.
        bool expectSaveFailure = false;
    };

    const Row rows[] = {
        { "no video: at once", Situation::noVideoDirty, false, nullptr, {}, true, true },
        { "one entry: no question", Situation::videoOneEntry, false, nullptr, {}, true, false },
        { "saved: no question", Situation::videoSaved, false, nullptr, {}, true, false },
        { "cancel", Situation::videoDirty, true, "Cancel", {}, false, true },
        { "don't save", Situation::videoDirty, true, "Don't Save", {}, true, true },
        { "save to the current file", Situation::videoDirtyWithFile, true, "Save", {}, true, false },
        { "save, dialog cancelled", Situation::videoDirty, true, "Save", false, false, true },
        { "save, file chosen", Situation::videoDirty, true, "Save", true, true, false },
        { "save fails", Situation::videoDirtyFileGone, true, "Save", {}, false, true, true },
        { "undone to the first entry still asks", Situation::undoneToFirst, true, "Cancel", {}, false, true },
    };

    const auto current = editor->folder.getChildFile ("current.zelq");
    const auto chosen = editor->folder.getChildFile ("chosen.zelq");

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        startAgain();
        // The row with the folder in the file's place leaves a folder here, which a later row must
        // not find. The other path only ever holds a file.
        current.deleteRecursively();
        chosen.deleteFile();

        // Saves under the current name and makes that file current, so a later "Save" needs no
        // dialog.
        auto saveCurrent = [&]
        {
            editor->main->saveProjectAs (nullptr, true);
            editor->answer (fileChooserKinds::saveFile, current);
        };

        switch (row.situation)
        {
            case Situation::noVideoDirty:
                // Two edits on top of the first entry make three entries and a dirty project, so
                // only the lack of a video can explain that no question comes.
                editor->edit();
                editor->edit();
                break;
            case Situation::videoOneEntry:
                editor->importVideo (video);
                saveCurrent();
                // Import leaves more than one entry. Opening the saved file again brings the
                // history down to the single entry this case needs.
                editor->main->openProject (juce::URL (current));
                break;
            case Situation::videoSaved:
                editor->importVideo (video);
                editor->edit();
                // The history keeps its three entries, but the project is clean, and that is
                // enough to quit without a question.
                saveCurrent();
                break;
            case Situation::videoDirty:
                editor->importVideo (video);
                editor->edit();
                break;
            case Situation::videoDirtyWithFile:
                editor->importVideo (video);
                saveCurrent();
                editor->edit();
                break;
            case Situation::videoDirtyFileGone:
                editor->importVideo (video);
                saveCurrent();
                editor->edit();
                current.deleteFile();
                // The path is still the current file, so "Save" goes straight to it and fails on
                // the folder.
                current.createDirectory();
                break;
            case Situation::undoneToFirst:
                editor->importVideo (video);
                saveCurrent();
                editor->main->openProject (juce::URL (current));
                editor->edit();
                editor->invoke (MenuCommandId::undo);
                // Makes sure that the undo went back to the first entry. The row still expects a
                // dirty project and a question: undoing to the opened state does not count as
                // saved.
                ASSERT_EQ (1, editor->project().getHistoryIndex());
                break;
        }

        // Read before quitting, so that a later difference can only come from the "Save" answer.
        const auto fileBefore = current.loadFileAsString();
        editor->invoke (MenuCommandId::quit);

        // Without a video the answer comes at once; otherwise in a later
        // turn of the message loop.
        EXPECT_EQ (row.situation == Situation::noVideoDirty ? 1 : 0, editor->quits);

        // Any title matches. A row that expects no box has to sit out its whole wait, so that one
        // is kept to 200 ms; the three such rows cost about 0.6 s together.
        auto* box = messageboxes::waitFor ({}, row.expectQuestion ? 3000 : 200);
        ASSERT_EQ (row.expectQuestion, box != nullptr);

        if (box != nullptr)
        {
            EXPECT_EQ (juce::String (saveChangesQuestion), messageboxes::message (*box));
            EXPECT_EQ (juce::StringArray ({ "Save", "Don't Save", "Cancel" }), messageboxes::buttonTexts (*box));

            // The button is compared as a juce::String, by its text; comparing the raw pointers
            // would not do that. Only the "cancel" row matches, so one picture is saved.
            if (row.situation == Situation::videoDirty && juce::String (row.button) == "Cancel")
                gallery::saveComponent ("box-save-changes", *box);

            messageboxes::press (*box, row.button);
        }

        // This tests whether the optional holds a value, not whether that value is true: a held
        // false still answers the dialog, with an empty file that cancels it.
        if (row.saveTo)
            editor->answer (fileChooserKinds::saveFile, *row.saveTo ? chosen : juce::File());

        pump();
        EXPECT_EQ (row.expectQuit ? 1 : 0, editor->quits);
        EXPECT_EQ (row.expectDirty, editor->project().isDirty());
        // The error box is left open here; startAgain closes it before the next row.
        EXPECT_EQ (row.expectSaveFailure, messageboxes::find ("Couldn't save the file!") != nullptr);

        if (row.situation == Situation::videoDirtyWithFile)
        {
            // The project was edited after its file was written, so a real save must change the
            // file's text.
            EXPECT_NE (fileBefore, current.loadFileAsString());
        }

        if (row.saveTo == std::optional<bool> (true))
        {
            EXPECT_TRUE (chosen.existsAsFile());
            EXPECT_EQ (juce::String(), editor->currentProject()); // a save on the way out is not made current
        }
    }
}

// Sends the same unsaved project through the other commands that would discard it, and then
// through a direct openProject, which asks nothing.
TEST_F (QuitCheckDisplay, NewProjectAndRecentProjectsAskFirst)
{
    using T = HistoryActionType;
    const auto saved = editor->folder.getChildFile ("saved.zelq");
    editor->importVideo (video);
    editor->main->saveProjectAs (nullptr, true);
    editor->answer (fileChooserKinds::saveFile, saved);
    editor->edit();

    // "Cancel" keeps the project.
    editor->invoke (MenuCommandId::newProject);
    auto* box = messageboxes::waitFor ({}, 60000);
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Cancel");
    EXPECT_EQ ((std::vector<T>{ T::NewProject, T::SelectVideo, T::VolumeChange }), editor->historyTypes());

    // A recent project asks too; "Don't Save" opens it.
    auto file = editor->main->getMenuForIndex (0, "File");
    juce::PopupMenu::MenuItemIterator items (file);
    const juce::PopupMenu* recent = nullptr;

    // The loop does not stop at the first match, so it relies on the recent list being the last
    // submenu of the File menu. The pointer leads into file, which must outlive it.
    while (items.next())
        if (items.getItem().subMenu != nullptr)
            recent = items.getItem().subMenu.get();

    ASSERT_NE (nullptr, recent);
    juce::PopupMenu::MenuItemIterator recentItems (*recent);
    ASSERT_TRUE (recentItems.next());
    // The list shows the file's name without its extension, so saved.zelq appears as "saved".
    EXPECT_EQ (juce::String ("saved"), recentItems.getItem().text);
    // Runs the item's action directly, as a click would, without showing the menu.
    recentItems.getItem().action();

    box = messageboxes::waitFor ({}, 60000);
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Don't Save");
    EXPECT_EQ ((std::vector<T>{ T::LoadProject }), editor->historyTypes());
    EXPECT_EQ (juce::URL (saved).toString (true), editor->currentProject());

    // A project opened from the command line asks nothing.
    editor->edit();
    editor->main->openProject (juce::URL (saved));
    EXPECT_TRUE (messageboxes::openBoxes().empty());
    EXPECT_EQ ((std::vector<T>{ T::LoadProject }), editor->historyTypes());

    // "Don't Save" on a new project starts it.
    editor->edit();
    editor->invoke (MenuCommandId::newProject);
    box = messageboxes::waitFor ({}, 60000);
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Don't Save");
    EXPECT_EQ ((std::vector<T>{ T::NewProject }), editor->historyTypes());
    EXPECT_EQ (juce::String(), editor->currentProject());
}

// While the question is open, further requests must be dropped, neither stacked as more boxes nor
// kept for later.
TEST_F (QuitCheckDisplay, ASecondRequestWhileTheQuestionIsOpenAddsNoBox)
{
    editor->importVideo (video);
    editor->edit();

    editor->invoke (MenuCommandId::quit);
    auto* box = messageboxes::waitFor ({}, 60000);
    ASSERT_NE (nullptr, box);

    // Counts each call whatever the answer, into the same counter as the quit command. Had both
    // requests been answered, the count after "Don't Save" would be 2 and not 1.
    editor->main->confirmQuit ([this] (bool) { ++editor->quits; });
    editor->invoke (MenuCommandId::newProject);
    pump();
    EXPECT_EQ (1u, messageboxes::openBoxes().size());

    messageboxes::press (*box, "Don't Save");
    pump();
    EXPECT_EQ (1, editor->quits);
    // The request for a new project was not queued either, or its question would be open now.
    EXPECT_TRUE (messageboxes::openBoxes().empty());

    // Answered, the question comes again for the next request.
    editor->invoke (MenuCommandId::quit);
    box = messageboxes::waitFor ({}, 60000);
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Cancel");
    pump();
    // The new question was cancelled, so the count stays at the 1 from the first round.
    EXPECT_EQ (1, editor->quits);
}
