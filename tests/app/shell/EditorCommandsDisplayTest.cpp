// The commands that act on the editor page, through the main component as
// the program runs them: by their keys (the key mappings the main component
// listens to) and by their menu items (the command manager).

#include "app/shell/MainComponent.h"

#include "ui/popups/ExportPopUp.h"
#include "ui/popups/HistoryPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SnapshotPopUp.h"
#include "ui/popups/VolumePopUp.h"
#include "ui/selector/AudioTrackSelectorPopUp.h"

#include "support/BareXServer.h"
#include "support/ShellEditor.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace
{
// Brings the editor into the state a command needs: a video with its sections, a window on the
// screen, or a playhead position. It then runs the command by key or by menu item. The checks
// inside these helpers leave only the helper when they fail, and the test itself goes on.
struct EditorCommandsDisplay : public ShellEditorTest
{
    PlayerPage& page() { return editor->main->getPlayerPage(); }
    VideoPlayerComponent& player() { return page().getVideoPlayer(); }

    /** Imports a fresh 12 s video and waits until its song is built. */
    void importVideo()
    {
        using T = HistoryActionType;
        editor->importVideo (editor->makeVideo ("clip.mp4", 12.0));
        // The import is recorded as the second history entry, after the new project's, so two
        // entries mean that it is finished.
        ASSERT_TRUE (shelltest::pumpUntil ([this]
                                           { return editor->historyTypes().size() == 2; },
                                           60000));
        ASSERT_EQ ((std::vector<T>{ T::NewProject, T::SelectVideo }), editor->historyTypes());
    }

    /** Puts the main component on the desktop as the program's 1280 x 800
        window (the package selector opens only over a page that shows). */
    void showWindow()
    {
        auto& main = *editor->main;
        main.setBounds (0, 0, 1280, 800);
        main.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        main.setVisible (true);
        ASSERT_TRUE (shelltest::pumpUntil ([&main]
                                           { return main.isShowing(); }));
    }

    /** The pop-up in the editor's open call-out box, or null. */
    juce::Component* openContent()
    {
        // The call-out box holds its pop-up as its first child. A box without a child counts as no
        // pop-up, so waiting on this result waits for the content too.
        auto* box = page().getOpenCallOut();
        return box != nullptr && box->getNumChildComponents() > 0 ? box->getChildComponent (0) : nullptr;
    }

    /** Moves the playhead as the timeline does. */
    void moveTo (double seconds)
    {
        // The synchronous notification runs the slider's listeners before the call returns, so a
        // command on the next line already finds the playhead moved.
        player().transport.timelineSlider.setValue (seconds, juce::sendNotificationSync);
    }

    /** Runs the command by its key, or (without one) as its menu item. */
    void run (MenuCommandId command, std::optional<juce::KeyPress> key)
    {
        // A key that runs no command fails here, at the cause, and not later as a missing effect.
        if (key.has_value())
            ASSERT_TRUE (editor->pressKey (*key)) << "the key runs no command";
        else
            editor->invoke (command);
    }

};

using Key = std::optional<juce::KeyPress>;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
} // namespace

// Each command works on the section that the playhead is in. The rows run on one project, so each
// is compared with the state just before it and not with fixed totals.
TEST_F (EditorCommandsDisplay, SectionCommandsActOnTheSectionUnderThePlayhead)
{
    using T = HistoryActionType;

    struct Row
    {
        const char* name;
        MenuCommandId command;
        Key key;
        double playhead;
        int sectionsAdded;
        bool brandMelodySwitched;
        std::vector<T> recorded;
    };

    // The rows that add a section use 7.0 and 7.3, which lie in a part long enough to split. The
    // others use 1.3, in an earlier section. The two brand melody rows switch the same setting
    // there and back, so both directions are covered.
    const Row rows[] = {
        { "Add Section by A", MenuCommandId::addSection, juce::KeyPress ('a'), 7.0, 1, false, { T::AddSection } },
        { "Add Section from the menu", MenuCommandId::addSection, std::nullopt, 7.3, 1, false, { T::AddSection } },
        { "Reshuffle Section by R", MenuCommandId::reshuffleSection, juce::KeyPress ('r'), 1.3, 0, false, { T::Reshuffle } },
        { "Toggle Brand Melody by B", MenuCommandId::toggleBrandMelody, juce::KeyPress ('b'), 1.3, 0, true, { T::ChangeUseTheme } },
        { "Toggle Brand Melody from the menu", MenuCommandId::toggleBrandMelody, std::nullopt, 1.3, 0, true, { T::ChangeUseTheme } },
    };

    // Without a video there is no section under the playhead: nothing
    // happens, whatever the command.
    for (const auto command : { MenuCommandId::addSection, MenuCommandId::removeSection,
                                MenuCommandId::reshuffleSection, MenuCommandId::toggleBrandMelody })
    {
        editor->invoke (command);
        EXPECT_EQ (std::vector<T>{ T::NewProject }, editor->historyTypes());
        // A new project has its five sections even without a video, so the commands must hold back
        // because of the missing video and not for lack of sections.
        EXPECT_EQ (5, project().getNumSections());
        EXPECT_EQ (nullptr, page().getOpenCallOut());
    }

    importVideo();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        moveTo (row.playhead);
        auto* view = player().findSectionAt();
        ASSERT_NE (nullptr, view);
        const auto* section = view->section;
        // Read before the command runs, because the section itself is changed in place.
        const auto usedTheme = section->usesTheme;
        const auto sections = project().getNumSections();
        auto expected = editor->historyTypes();
        // The expected history is the one from before the command plus what the row should record,
        // so extra or missing entries are both noticed.
        expected.insert (expected.end(), row.recorded.begin(), row.recorded.end());

        run (row.command, row.key);

        // The wait ends at the expected length or above it; a surplus entry then fails the
        // comparison that follows at once.
        EXPECT_TRUE (shelltest::pumpUntil ([&]
                                           { return editor->historyTypes().size() >= expected.size(); },
                                           60000));
        EXPECT_EQ (expected, editor->historyTypes());
        EXPECT_EQ (sections + row.sectionsAdded, project().getNumSections());

        // The section is looked at again only where none was added, as adding one may move or
        // replace the sections this pointer refers to.
        if (row.sectionsAdded == 0)
        {
            EXPECT_EQ (row.brandMelodySwitched ? ! usedTheme : usedTheme, section->usesTheme);
        }
    }
}

// Pause and stop both end the playback and differ in the position: pause stays where it is, while
// stop goes back to 0.
TEST_F (EditorCommandsDisplay, TransportCommandsPlayPauseAndStop)
{
    importVideo();
    auto& video = player().getVideo();
    moveTo (1.0);

    editor->pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (video.isPlaying());

    editor->invoke (MenuCommandId::playPause);
    EXPECT_FALSE (video.isPlaying());
    // Playback started at 1.0, so a position above 0.5 shows that the video was paused and not
    // rewound.
    EXPECT_GT (video.getPlayPosition(), 0.5);

    // Escape has to meet a playing video, or the check that it stops would prove nothing.
    editor->invoke (MenuCommandId::playPause);
    ASSERT_TRUE (video.isPlaying());
    editor->pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (video.isPlaying());
    EXPECT_DOUBLE_EQ (0.0, video.getPlayPosition());

    // This time the video is not playing; stop must rewind it all the same.
    moveTo (2.0);
    editor->invoke (MenuCommandId::stop);
    EXPECT_DOUBLE_EQ (0.0, video.getPlayPosition());
}

TEST_F (EditorCommandsDisplay, ImportAndExportCommandsOpenTheirDialogs)
{
    struct Row
    {
        const char* name;
        MenuCommandId command;
        Key key;
        // A reference to the kind of file dialog that the command must open, used to look that
        // dialog up in the editor.
        const FileChooserKind& dialog;
    };

    const Row rows[] = {
        { "Import Video by Ctrl+I", MenuCommandId::importVideo, juce::KeyPress ('i', ctrl, 0), fileChooserKinds::videoFile },
        { "Import Video from the menu", MenuCommandId::importVideo, std::nullopt, fileChooserKinds::videoFile },
        { "Export Video", MenuCommandId::exportVideo, std::nullopt, fileChooserKinds::exportVideo },
        { "Export Audio", MenuCommandId::exportAudio, std::nullopt, fileChooserKinds::exportAudio },
    };

    importVideo();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* dialog = editor->dialog (row.dialog);
        ASSERT_NE (nullptr, dialog);
        // Two rows open the same dialog, so its starts add up. Each row therefore expects one more
        // than before and not a fixed number.
        const auto launched = dialog->starts.size();

        run (row.command, row.key);

        ASSERT_TRUE (dialog->isOpen());
        EXPECT_EQ (launched + 1, dialog->starts.size());
        // An empty answer closes the dialog without choosing a file, so the project stays the same
        // and the next row can open its own.
        dialog->answer ({});
    }
}

// Here the keys go in through the window's focused component and not straight to the key mappings.
// A page or child that used up a key would keep the command from running, and this test would show
// it.
TEST_F (EditorCommandsDisplay, KeysReachTheCommandsFromTheFocusedEditor)
{
    using T = HistoryActionType;
    auto& main = *editor->main;
    showWindow();
    importVideo();

    // As the window delivers them: to the focused page first, which passes
    // on what it does not use.
    page().grabKeyboardFocus();
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return page().hasKeyboardFocus (true); }));
    moveTo (4.0);

    ASSERT_TRUE (shelltest::pressKey (main, juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (player().getVideo().isPlaying());
    ASSERT_TRUE (shelltest::pressKey (main, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (player().getVideo().isPlaying());

    // Into the last section, the one long enough to split.
    moveTo (7.0);
    // The key carries its text character as well, as a typed letter does.
    ASSERT_TRUE (shelltest::pressKey (main, juce::KeyPress ('a', {}, 'a')));
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return editor->historyTypes().size() == 3; },
                                       60000));
    EXPECT_EQ (T::AddSection, editor->historyTypes().back());

    // Adding the section made entry 3, so one undo must lead to entry 2.
    ASSERT_TRUE (shelltest::pressKey (main, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (2, project().getHistoryIndex());
}
// Each command opens its pop-up while the one from the row before may still be open, so this also
// checks that one call-out box replaces another.
TEST_F (EditorCommandsDisplay, PopUpCommandsOpenTheirPopUps)
{
    struct Row
    {
        const char* name;
        MenuCommandId command;
        Key key;
        // Tells whether the content of the new box is the pop-up this row wants; a type alone is
        // not enough where one class serves two commands.
        std::function<bool (juce::Component& content)> isExpected;
    };

    // Both volume commands open the same class, so the title has to tell them apart. The inner
    // function keeps its own copy of the title, because it is called after this one has returned.
    const auto titled = [] (const juce::String& title)
    {
        return [title] (juce::Component& content)
        {
            auto* volume = dynamic_cast<VolumePopUp*> (&content);
            return volume != nullptr && volume->getTitleLabel().getText() == title;
        };
    };

    // Snapshots and history are two tabs of one pop-up, so the selected tab shows which command
    // was run.
    const auto historyOn = [] (int tab)
    {
        return [tab] (juce::Component& content)
        {
            auto* history = dynamic_cast<HistoryPopUp*> (&content);
            return history != nullptr && history->tabs.getCurrentTabIndex() == tab;
        };
    };

    // The argument is a null pointer that only carries the type; it is never followed. This lets a
    // row name a class in an ordinary call.
    const auto is = [] (auto* typed)
    {
        using Type = std::remove_pointer_t<decltype (typed)>;
        return [] (juce::Component& content)
        { return dynamic_cast<Type*> (&content) != nullptr; };
    };

    const Row rows[] = {
        { "Remove Section by its menu item", MenuCommandId::removeSection, std::nullopt, is ((RemoveSectionPopUp*) nullptr) },
        { "Select Vevir Azidavav by Ctrl+U", MenuCommandId::selectVevirAzidavav, juce::KeyPress ('u', ctrl, 0), is ((AudioTrackSelectorPopUp*) nullptr) },
        { "Open Sound Track Volume by V", MenuCommandId::openSoundTrackVolume, juce::KeyPress ('v'), titled ("Sound Track Volume") },
        { "Open Original Audio volume by O", MenuCommandId::openOriginalAudioVolume, juce::KeyPress ('o'), titled ("Original Audio Volume") },
        { "Export ... by Ctrl+E", MenuCommandId::showExportPopUp, juce::KeyPress ('e', ctrl, 0), is ((ExportPopUp*) nullptr) },
        { "Open Snapshots by S", MenuCommandId::openSnapshots, juce::KeyPress ('s'), historyOn (HistoryPopUp::snapshotsTabIndex) },
        { "Open History by H", MenuCommandId::openHistory, juce::KeyPress ('h'), historyOn (HistoryPopUp::historyTabIndex) },
        { "Open History from the menu", MenuCommandId::openHistory, std::nullopt, historyOn (HistoryPopUp::historyTabIndex) },
        { "Take Snapshot by Shift+S", MenuCommandId::takeSnapshot, juce::KeyPress ('S', juce::ModifierKeys::shiftModifier, 0), is ((SnapshotPopUp*) nullptr) },
    };

    // The window comes first, because the package selector opens only over a page that is showing.
    showWindow();
    importVideo();
    // Remove Section needs a section under the playhead, so the playhead is put inside the video.
    moveTo (3.0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Watched safely: the new box may be made where the old one was.
        const juce::Component::SafePointer<juce::Component> before (page().getOpenCallOut());
        // If the old box is deleted, the pointer to it becomes null. While no new box exists, both
        // sides are then null and the wait goes on; it ends when a different box has content. The
        // first row starts with no box at all and works in the same way.
        run (row.command, row.key);

        // The box open before goes first; the new one shows the pop-up.
        ASSERT_TRUE (shelltest::pumpUntil ([&]
                                           { return openContent() != nullptr && page().getOpenCallOut() != before.getComponent(); },
                                           60000));
        EXPECT_TRUE (row.isExpected (*openContent()));
    }
}

// Running a command closes the open pop-up, whether the command changes something, has nothing to
// do or only opens a web page.
TEST_F (EditorCommandsDisplay, EveryCommandClosesTheOpenPopUpFirst)
{
    showWindow();
    importVideo();
    auto& video = player().getVideo();

    // The volume pop-up must really be open before the command runs, or finding no box afterwards
    // would prove nothing.
    editor->pressKey (juce::KeyPress ('v'));
    ASSERT_TRUE (shelltest::pumpUntil ([&]
                                       { return openContent() != nullptr; },
                                       60000));
    ASSERT_NE (nullptr, dynamic_cast<VolumePopUp*> (openContent()));

    // "Play / Pause" from its menu item: the pop-up closes, the video plays.
    editor->invoke (MenuCommandId::playPause);
    EXPECT_TRUE (shelltest::pumpUntil ([&]
                                       { return page().getOpenCallOut() == nullptr; },
                                       60000));
    // The command must do its own work too, and not be used up by closing the pop-up.
    EXPECT_TRUE (video.isPlaying());
    editor->invoke (MenuCommandId::stop);

    // A command with nothing to do, and a help page, close it too.
    shelltest::BrowserStub browser;

    for (const auto command : { MenuCommandId::redo, MenuCommandId::shortcuts })
    {
        // Opened again in each round, since the command before has closed it. Nothing was undone,
        // so redo has no entry to go to.
        editor->pressKey (juce::KeyPress ('h'));
        ASSERT_TRUE (shelltest::pumpUntil ([&]
                                           { return openContent() != nullptr; },
                                           60000));
        editor->invoke (command);
        EXPECT_TRUE (shelltest::pumpUntil ([&]
                                           { return page().getOpenCallOut() == nullptr; },
                                           60000));
    }

    // Redo opens no page, so the one address belongs to the shortcuts command.
    EXPECT_EQ (1, browser.waitForAddresses (1).size());
}
