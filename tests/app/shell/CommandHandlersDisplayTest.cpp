/*
 * Runs undo, redo, New Project and the help commands on a complete editor and checks what they
 * leave in the history, the document, the selected package and the playback. Undo and redo arrive
 * as key presses and most other commands as menu items, so the routing is tested along with the
 * effect. The history index counts from 1, and moving it puts the document of that entry back,
 * with its package. New Project replaces the history with a single entry, after asking about
 * unsaved changes.
 */
#include "app/shell/MainComponent.h"

#include "app/commands/WebPages.h"
#include "support/BareXServer.h"
#include "support/MessageBoxes.h"
#include "support/ShellEditor.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct CommandHandlersDisplay : public ShellEditorTest
{
    // The gain tells the entries apart: the tests compare it with the gain stored in a history
    // entry to see which document is showing.
    float gain() { return project().getProject().scoreTrackSettings.gain; }
    bool musicPlaying() { return editor->main->getAudioKernel().isMusicPlaying(); }

    // The result says whether the key ran a command, not whether the project moved: redo at the
    // newest entry still gives true.
    bool undoKey() { return editor->pressKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)); }
    bool redoKey() { return editor->pressKey (juce::KeyPress ('Z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)); }

};
} // namespace

TEST_F (CommandHandlersDisplay, UndoAndRedoMoveThroughTheHistory)
{
    editor->importVideo (editor->makeVideo ("clip.mp4"));
    editor->edit();
    editor->edit();
    // Entry 1 is the new project, entry 2 the imported video, and entries 3 and 4 are the two
    // edits.
    ASSERT_EQ (4, project().getHistoryIndex());
    // The index counts from 1 and the vector from 0, so entry 3 is read from element 2.
    const auto gainAt = [this] (int index)
    { return project().getHistory()[(size_t) index - 1].getDocument().scoreTrackSettings.gain; };

    // At the newest entry redo changes nothing and playback goes on.
    editor->main->getAudioKernel().setMusicPlaying (true);
    ASSERT_TRUE (redoKey());
    EXPECT_EQ (4, project().getHistoryIndex());
    EXPECT_TRUE (musicPlaying());

    // Undo steps back, stops the music and shows the earlier project; it
    // leaves the project dirty.
    ASSERT_TRUE (undoKey());
    EXPECT_EQ (3, project().getHistoryIndex());
    EXPECT_FLOAT_EQ (gainAt (3), gain());
    EXPECT_FALSE (musicPlaying());
    EXPECT_TRUE (project().isDirty());

    // The undo stopped the music, so it is started again; otherwise the check after the redo would
    // pass even if redo left playback alone.
    editor->main->getAudioKernel().setMusicPlaying (true);
    ASSERT_TRUE (redoKey());
    EXPECT_EQ (4, project().getHistoryIndex());
    EXPECT_FLOAT_EQ (gainAt (4), gain());
    EXPECT_FALSE (musicPlaying());

    // Back to the first entry, then once more: nothing moves, playback goes on.
    for (int i = 0; i < 3; ++i)
        undoKey();

    // Three undos lead from entry 4 to entry 1.
    ASSERT_EQ (1, project().getHistoryIndex());
    EXPECT_FALSE (editor->main->isVideoLoaded()); // the first entry had no video yet
    editor->main->getAudioKernel().setMusicPlaying (true);
    undoKey();
    EXPECT_EQ (1, project().getHistoryIndex());
    EXPECT_TRUE (musicPlaying());
    // Undo moves the index only, so all four entries are still there for redo.
    EXPECT_EQ (4u, project().getHistory().size());
}

// A restored snapshot puts a document in place that is not the one of the current entry. The first
// undo or redo after it therefore goes back to that entry, and only the next one takes a step.
TEST_F (CommandHandlersDisplay, UndoAfterARestoredSnapshotReturnsToTheEntryBeforeIt)
{
    editor->importVideo (editor->makeVideo ("clip.mp4"));
    editor->edit();
    editor->edit();
    // The snapshot keeps the document of entry 4. Going to element 1 then makes entry 2 the
    // current one, with a different gain.
    project().takeSnapshot ("Newest", juce::Colours::red);
    ASSERT_TRUE (project().applyAction (&project().getHistory()[1]));
    ASSERT_EQ (2, project().getHistoryIndex());
    const auto entryGain = gain();

    ASSERT_TRUE (project().applyAction (&project().getSnapshots().front()));
    // Without this difference the gain check after the undo could not tell a return to the entry
    // from no change at all.
    EXPECT_NE (entryGain, gain());

    undoKey();
    EXPECT_EQ (2, project().getHistoryIndex());
    EXPECT_FLOAT_EQ (entryGain, gain());

    undoKey();
    EXPECT_EQ (1, project().getHistoryIndex());

    // Redo after a restore likewise returns to the entry first.
    redoKey();
    // The redo before this went from entry 1 to entry 2. With the snapshot restored there, the
    // next redo ends at entry 2 and not at 3.
    ASSERT_TRUE (project().applyAction (&project().getSnapshots().front()));
    redoKey();
    EXPECT_EQ (2, project().getHistoryIndex());
    EXPECT_FLOAT_EQ (entryGain, gain());
}

// New Project must bring back the first package in three places that have to agree: the asset
// manager's selection, the project's package id and the name on the player page.
TEST_F (CommandHandlersDisplay, NewProjectNamesTheFirstPackage)
{
    using T = HistoryActionType;
    auto& assets = editor->main->getAssetManager();
    editor->importVideo (editor->makeVideo ("clip.mp4"));
    // The selection and the id are set together, since packages[1] has id 2. The edit then records
    // the choice in the history.
    assets.selectedPackage = &editor->packages[1];
    project().setPackageId (2);
    editor->edit (T::SelectAudioTrack);
    editor->main->getAudioKernel().setMusicPlaying (true);

    editor->invoke (MenuCommandId::newProject);
    // The edit left unsaved changes, so the command asks first. The box has no title, hence the
    // empty one, and the reset goes ahead only after the answer.
    auto* box = messageboxes::waitFor ({}, 60000);
    ASSERT_NE (nullptr, box);
    messageboxes::press (*box, "Don't Save");

    // The selection is a pointer into the editor's package list, so this compares addresses and
    // not contents.
    EXPECT_EQ (&editor->packages[0], assets.selectedPackage);
    EXPECT_EQ (1, project().getPackageId());
    EXPECT_EQ (juce::String ("First Light"), editor->main->getPlayerPage().getPackageName());
    EXPECT_EQ ((std::vector<T>{ T::NewProject }), editor->historyTypes());
    EXPECT_EQ (5, project().getNumSections());
    EXPECT_TRUE (project().getVideoUrl().isEmpty());
    EXPECT_FALSE (musicPlaying());
    EXPECT_FALSE (editor->main->isVideoLoaded());

    // Another package chosen, then undone: the first package comes back,
    // with its tempo.
    assets.selectedPackage = &editor->packages[1];
    project().setPackageId (2);
    editor->edit (T::SelectAudioTrack);
    // Entry 2 holds package id 2 and entry 1 holds id 1, so one undo has to move the selection
    // back as well.
    undoKey();
    EXPECT_EQ (&editor->packages[0], assets.selectedPackage);
    EXPECT_EQ (90, assets.selectedPackage->tempo);
    EXPECT_EQ (juce::String ("First Light"), editor->main->getPlayerPage().getPackageName());
}

// An empty package list and a null one both leave no first package to choose. The reset must then
// keep the selection it finds, even a null one, and still start a new history.
TEST_F (CommandHandlersDisplay, NewProjectWithoutPackagesKeepsTheSelection)
{
    auto& assets = editor->main->getAssetManager();
    std::vector<Package> none;
    assets.packages = &none;
    assets.selectedPackage = &editor->packages[1];

    editor->main->resetToNewProject();
    EXPECT_EQ (&editor->packages[1], assets.selectedPackage);
    // The new project takes its id from the package that stayed selected.
    EXPECT_EQ (2, project().getPackageId());
    EXPECT_EQ (juce::String ("Second Wind"), editor->main->getPlayerPage().getPackageName());

    assets.packages = nullptr;
    assets.selectedPackage = nullptr;
    editor->main->resetToNewProject();
    EXPECT_EQ (nullptr, assets.selectedPackage);
    EXPECT_EQ (juce::String(), editor->main->getPlayerPage().getPackageName());
    EXPECT_EQ (1u, project().getHistory().size());
}

TEST_F (CommandHandlersDisplay, HelpCommandsOpenTheirPages)
{
    shelltest::BrowserStub browser;
    // The two escaped bytes are the letter ë in UTF-8 and become %C3%AB in the query. The plus
    // sign in the mail address must become %2B, because a bare plus in a query can be read as a
    // space.
    editor->main->getUserAccount().firstName = "Zo\xc3\xab";
    editor->main->getUserAccount().mail = "zoe+films@example.org";

    const std::pair<MenuCommandId, juce::String> pages[] = {
        { MenuCommandId::addUser, webPages::address (webPages::addUserForm) },
        { MenuCommandId::tutorialAndFaq, webPages::address (webPages::tutorialAndFaq) },
        { MenuCommandId::shareFeedback, webPages::address (webPages::feedbackForm) + "?firstname=Zo%C3%AB&email=zoe%2Bfilms%40example.org&computer=Linux&version=1.2.24" },
        { MenuCommandId::termsAndConditions, webPages::address (webPages::termsAndConditions) },
        { MenuCommandId::shortcuts, webPages::address (webPages::shortcuts) },
        { MenuCommandId::privacyPolicy, webPages::address (webPages::privacyPolicy) },
    };

    int opened = 0;

    for (const auto& [command, address] : pages)
    {
        SCOPED_TRACE (address);
        editor->invoke (command);
        // The addresses add up over the loop, so the third command waits for three and reads
        // element 2. The exact count also shows that no command opened a second page.
        const auto addresses = browser.waitForAddresses (++opened);
        ASSERT_EQ (opened, addresses.size());
        EXPECT_EQ (address, addresses[opened - 1]);
    }
}

TEST_F (CommandHandlersDisplay, WithoutABrowserEachHelpCommandSaysSoWithTheAddress)
{
    if (! shelltest::NoBrowser::isPossible())
        GTEST_SKIP() << "this system's chosen browser cannot be hidden";

    // The object has a name so that it lasts until the test ends; an unnamed temporary would be
    // gone before the first command ran.
    const shelltest::NoBrowser noBrowser;
    editor->main->getUserAccount().firstName = "Ada";

    // The feedback address comes from the program's own function instead of being spelled out as
    // in the test above. Its mail is empty because only the first name is set.
    const std::pair<MenuCommandId, juce::String> pages[] = {
        { MenuCommandId::addUser, webPages::address (webPages::addUserForm) },
        { MenuCommandId::tutorialAndFaq, webPages::address (webPages::tutorialAndFaq) },
        { MenuCommandId::shareFeedback, webPages::feedbackAddressForThisComputer ("Ada", "") },
        { MenuCommandId::termsAndConditions, webPages::address (webPages::termsAndConditions) },
        { MenuCommandId::shortcuts, webPages::address (webPages::shortcuts) },
        { MenuCommandId::privacyPolicy, webPages::address (webPages::privacyPolicy) },
    };

    for (const auto& [command, address] : pages)
    {
        SCOPED_TRACE (address);
        editor->invoke (command);

        auto* box = messageboxes::waitFor (webPages::noBrowserTitle);
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (messageboxes::message (*box), "No web browser could be started to open this page. Its address is:\n\n" + address);
        EXPECT_EQ (messageboxes::buttonTexts (*box), juce::StringArray ("OK"));
        EXPECT_TRUE (messageboxes::press (*box, "OK"));
        // Each row's box has the same title, so this one must be gone before the next row waits,
        // or the old box would be found again.
        EXPECT_TRUE (shelltest::pumpUntil ([]
                                           { return messageboxes::openBoxes().empty(); }));
    }
}
