/*
 * Drives a menu bar that records its calls as strings, and compares those strings with what each
 * command, key press, menu item or save should cause. Commands are reached by key through the key
 * mappings, by id through perform, or by invokeDirectly. Each of these roads is expected to record
 * "dismissPopUp" before the command's own operation, so the tests strip or name that entry and
 * clear the list before the next command. File dialogs come from scripted choosers, which a test
 * answers itself, and web pages go to a browser stub. Some expectations come from the command and
 * layout tables, others are written out so that a change to a table shows up.
 */
#include "app/commands/MenuBar.h"

#include "app/commands/WebPages.h"
#include "services/files/AppSettings.h"
#include "services/files/ProjectFile.h"
#include "services/web/UserAccount.h"
#include "support/ShellTestSupport.h"
#include "support/RecordingMenuBar.h"
#include "support/ScriptedFileChooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{
// GoogleTest builds a new one for each test, so recorded calls, open dialogs and the key mappings
// a test changes do not reach the next test.
struct MenuBarFixture : public ::testing::Test
{
    MenuBarFixture()
    {
        // The body runs after all members are built, so both objects exist here. From now on the
        // bar's file dialogs land in choosers, where a test can look them up and answer them.
        menuBar.setChooserFactory (choosers.factory());
    }

    /** The calls an invocation made, the pop-up dismissal excluded; fails
        when the dismissal did not come first. */
    juce::StringArray callsAfterDismissal()
    {
        // Copied and then cleared, so that the next command starts from an empty list and its
        // first entry can be checked again.
        auto calls = menuBar.calls;
        menuBar.calls.clear();

        // The emptiness test comes first because calls[0] is only meaningful when something was
        // recorded. On failure the list goes back unstripped, so the caller's own comparison can
        // show what really happened.
        if (calls.isEmpty() || calls[0] != "dismissPopUp")
        {
            ADD_FAILURE() << "the open pop-up is not dismissed first: " << calls.joinIntoString (", ");
            return calls;
        }

        // For example, "dismissPopUp", "undo" becomes just "undo"; a command without an operation
        // leaves an empty list.
        calls.remove (0);
        return calls;
    }

    // Members are built from top to bottom and destroyed in reverse. The bar is given pointers to
    // account and settings, so it must stay declared below them.
    UserAccount account;
    AppSettings settings{ "Velmora" };
    ScriptedChoosers choosers;
    RecordingMenuBar menuBar{ &account, &settings };
};

// Appends to items without clearing it, so callers pass a fresh vector. The iterator does not
// enter submenus: a submenu is one item here, and its entries need a second call. Items are
// copied, so they remain valid after a temporary menu passed in is gone.
void itemsOf (const juce::PopupMenu& menu, std::vector<juce::PopupMenu::Item>& items)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());
}
} // namespace

// The order of the ids counts as well as their number: 1 to 27 rising, then 29 before 28, which
// makes the 29 commands the manager must hold.
TEST_F (MenuBarFixture, RegistersTheTableWithItsKeys)
{
    juce::Array<juce::CommandID> ids;
    menuBar.getAllCommands (ids);
    juce::Array<juce::CommandID> expected;

    for (int id = 1; id <= 27; ++id)
        expected.add (id);

    expected.addArray ({ 29, 28 });
    EXPECT_EQ (expected, ids);

    auto& manager = menuBar.getCommandManager();
    EXPECT_EQ (29, manager.getNumCommands());
    // Compares addresses: the bar must hand out the manager's own mapping set, not a second one,
    // or keys changed through one would not work through the other.
    EXPECT_EQ (menuBar.getKeyMappings(), manager.getKeyMappings());

    for (const auto& command : menuCommands)
    {
        SCOPED_TRACE (command.name);
        const auto* info = manager.getCommandForID (command.commandId);
        ASSERT_NE (nullptr, info);
        EXPECT_EQ (juce::String (command.name), info->shortName);
        EXPECT_EQ (juce::String (command.name), info->description);
        EXPECT_EQ (juce::String (command.category), info->categoryName);
        // No flag set means the command is enabled and unticked.
        EXPECT_EQ (0, info->flags);

        const auto keys = menuBar.getKeyMappings()->getKeyPressesAssignedToCommand (command.commandId);

        if (command.hasDefaultKey)
            EXPECT_EQ (juce::Array<juce::KeyPress> (juce::KeyPress (command.keyCode, juce::ModifierKeys (command.modifiers), 0)), keys);
        else
            EXPECT_TRUE (keys.isEmpty());
    }

    // Id 30 lies just past the last command. The record is filled with marks beforehand, so that
    // any field getCommandInfo overwrites for an unknown id shows.
    juce::ApplicationCommandInfo untouched (30);
    untouched.setInfo ("mine", "kept", "own", juce::ApplicationCommandInfo::isTicked);
    menuBar.getCommandInfo (30, untouched);
    EXPECT_EQ (juce::String ("mine"), untouched.shortName);
    EXPECT_EQ (juce::String ("kept"), untouched.description);
    EXPECT_EQ (juce::String ("own"), untouched.categoryName);
    EXPECT_EQ (juce::ApplicationCommandInfo::isTicked, untouched.flags);
    EXPECT_TRUE (untouched.defaultKeypresses.isEmpty());
}

// Until enableMenus is called the bar offers no names, and even a valid index gives an empty menu.
TEST_F (MenuBarFixture, MenusAppearWhenEnabled)
{
    EXPECT_TRUE (menuBar.getMenuBarNames().isEmpty());
    EXPECT_EQ (0, menuBar.getMenuForIndex (0, "File").getNumItems());

    menuBar.enableMenus();
    EXPECT_EQ (juce::StringArray ({ "File", "Edit", "Transport", "Export", "Snapshots", "Help" }), menuBar.getMenuBarNames());

    const auto& layouts = getMenuLayouts();

    for (int index = 0; index < 6; ++index)
    {
        const auto& layout = layouts[static_cast<size_t> (index)];
        SCOPED_TRACE (layout.name);
        std::vector<juce::PopupMenu::Item> items;
        itemsOf (menuBar.getMenuForIndex (index, layout.name), items);
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ (layout.items.size(), items.size());

        for (size_t i = 0; i < items.size(); ++i)
        {
            // A layout entry is either a command id or one of two markers, for a separator and for
            // the recent projects submenu. The markers are handled first, because
            // findMenuCommand's result is used without a null check.
            const auto expected = layout.items[i];
            const auto& item = items[i];

            if (expected == menuSeparator)
            {
                EXPECT_TRUE (item.isSeparator);
            }
            else if (expected == recentProjectsMenu)
            {
                EXPECT_EQ (juce::String ("Open Recent Project"), item.text);
                ASSERT_NE (nullptr, item.subMenu);
                // This test adds no recent project, so the submenu exists but is empty, and its
                // item is disabled.
                EXPECT_EQ (0, item.subMenu->getNumItems());
                EXPECT_FALSE (item.isEnabled);
            }
            else
            {
                EXPECT_EQ (juce::String (findMenuCommand (expected)->name), item.text);
                EXPECT_EQ (expected, item.itemID);
                EXPECT_EQ (&menuBar.getCommandManager(), item.commandManager);
                EXPECT_TRUE (item.isEnabled);
                EXPECT_FALSE (item.isTicked);
            }
        }
    }

    // Index 6 is one past the six menus (0 to 5) and must give an empty menu.
    EXPECT_EQ (0, menuBar.getMenuForIndex (6, {}).getNumItems());
}

TEST_F (MenuBarFixture, EachCommandItemCarriesTheShortcutItsKeyMappingsGiveIt)
{
    menuBar.enableMenus();

    // A key the user added to the mappings shows too.
    menuBar.getKeyMappings()->addKeyPress (static_cast<int> (MenuCommandId::quit),
                                           juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));

    // The menu is an index into the bar, and an empty shortcut means that the item shows none.
    // Quit's "ctrl + Q" comes from the key added above, so the texts must follow the live mappings
    // and not just the table's default keys.
    const struct
    {
        int menu;
        const char* item;
        const char* shortcut;
    } cases[] = {
        { 0, "Save Project", "ctrl + S" },
        { 0, "Save Project As ...", "ctrl + shift + S" },
        { 0, "Quit", "ctrl + Q" },
        { 1, "Undo", "ctrl + Z" },
        { 1, "Redo", "ctrl + shift + Z" },
        { 1, "Add Section", "A" },
        { 1, "Remove Section", "" },
        { 2, "Play / Pause", "spacebar" },
        { 2, "Stop", "escape" },
        { 4, "Take Snapshot", "shift + S" },
        { 5, "Privacy Policy", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        std::vector<juce::PopupMenu::Item> items;
        itemsOf (menuBar.getMenuForIndex (c.menu, {}), items);
        const auto found = std::find_if (items.begin(), items.end(), [&] (const auto& item) { return item.text == c.item; });
        // Stops before found is dereferenced when no item has that text.
        ASSERT_NE (found, items.end());
        EXPECT_EQ (juce::String (c.shortcut), found->shortcutKeyDescription);
    }
}

// Entries are added oldest first and listed newest first, so "My Film" comes before "old one". The
// text is the file name with its escapes decoded and its extension dropped: "old%20one.xzq" shows
// as "old one".
TEST_F (MenuBarFixture, RecentProjectsOpenThroughTheQuestion)
{
    menuBar.enableMenus();
    const juce::StringArray entries{ "file:///home/user/old%20one.xzq", "file:///home/user/My%20Film.zelq" };

    for (const auto& entry : entries)
        settings.addRecentProject (juce::URL (entry));

    std::vector<juce::PopupMenu::Item> fileItems;
    itemsOf (menuBar.getMenuForIndex (0, "File"), fileItems);
    // Guards the index 3 used below, the place of the recent projects item in the File menu.
    ASSERT_EQ (9u, fileItems.size());
    ASSERT_NE (nullptr, fileItems[3].subMenu);
    EXPECT_TRUE (fileItems[3].isEnabled);

    std::vector<juce::PopupMenu::Item> recent;
    itemsOf (*fileItems[3].subMenu, recent);
    ASSERT_EQ (2u, recent.size());
    EXPECT_EQ (juce::String ("My Film"), recent[0].text);
    EXPECT_EQ (juce::String ("old one"), recent[1].text);

    ASSERT_NE (nullptr, recent[1].action);
    recent[1].action();
    // The address must come back in its escaped form, unlike the text shown. This is the whole
    // list: a recent item runs its own action and records no "dismissPopUp".
    EXPECT_EQ (juce::StringArray ("requestOpenProject file:///home/user/old%20one.xzq"), menuBar.calls);
}

TEST_F (MenuBarFixture, EveryCommandByItsKeyDismissesThePopUpFirst)
{
    for (const auto& command : menuCommands)
    {
        if (! command.hasDefaultKey)
            continue;

        SCOPED_TRACE (command.name);

        // Letters arrive as upper-case key codes from the keyboard; the
        // mapping holds lower-case ones.
        for (int keyCode : { command.keyCode, (int) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) command.keyCode) })
        {
            ASSERT_TRUE (menuBar.getKeyMappings()->keyPressed (juce::KeyPress (keyCode, juce::ModifierKeys (command.modifiers), 0), nullptr));

            // Open Project records no operation of its own, so its dialog is checked instead. Any
            // other command with a default key must have a name in operationOf: an empty name
            // would make a list of one empty string, which is not equal to an empty list.
            if (command.commandId == (int) MenuCommandId::openProject)
                EXPECT_TRUE (choosers.isOpen ("openProject"));
            else
                EXPECT_EQ (juce::StringArray (RecordingMenuBar::operationOf (command.commandId)), callsAfterDismissal());

            // Needed for the Open Project branch, which does not go through callsAfterDismissal
            // and so leaves its entry behind.
            menuBar.calls.clear();
        }
    }

    // Chords as a user types them, written out apart from the command table, so that a wrong key
    // in the table cannot confirm itself.
    struct Chord
    {
        const char* what;
        juce::KeyPress key;
        const char* operation;
    };

    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    const Chord chords[] = {
        { "S", juce::KeyPress ('s'), "openSnapshots" },
        { "Shift+S", juce::KeyPress ('S', shift, 'S'), "takeSnapshot" },
        { "Ctrl+S", juce::KeyPress ('s', ctrl, 0), "saveProjectAs" },
        { "Ctrl+Shift+S", juce::KeyPress ('s', ctrl | shift, 0), "saveProjectAs" },
        { "O", juce::KeyPress ('o'), "openVolume 1" },
        { "V", juce::KeyPress ('v'), "openVolume 0" },
        { "Ctrl+Z", juce::KeyPress ('z', ctrl, 0), "undo" },
        { "Ctrl+Shift+Z", juce::KeyPress ('Z', ctrl | shift, 0), "redo" },
        { "Space", juce::KeyPress (juce::KeyPress::spaceKey), "playPause" },
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), "stop" },
    };

    for (const auto& chord : chords)
    {
        SCOPED_TRACE (chord.what);
        ASSERT_TRUE (menuBar.getKeyMappings()->keyPressed (chord.key, nullptr));
        EXPECT_EQ (juce::StringArray (chord.operation), callsAfterDismissal());
    }

    // The table loop above has already opened this dialog, so the count is compared with its value
    // just before the key. With Ctrl the O key opens a project; alone it gave "openVolume 1".
    const int opened = choosers.count ("openProject");
    EXPECT_TRUE (menuBar.getKeyMappings()->keyPressed (juce::KeyPress ('o', ctrl, 0), nullptr));
    EXPECT_EQ (opened + 1, choosers.count ("openProject"));

    // Modifiers must match exactly: S is mapped alone, with Shift and with Ctrl, yet not with Alt.
    // A false result tells the caller that the key was not used.
    for (const auto& unmapped : { juce::KeyPress ('q'), juce::KeyPress ('s', juce::ModifierKeys::altModifier, 0), juce::KeyPress ('k', ctrl, 0) })
        EXPECT_FALSE (menuBar.getKeyMappings()->keyPressed (unmapped, nullptr)) << unmapped.getTextDescription();
}

TEST_F (MenuBarFixture, EveryCommandByIdDismissesThePopUpFirst)
{
    shelltest::BrowserStub browser;
    // Set before the loop, since the feedback address carries both. The values need escaping: the
    // two UTF-8 bytes of the accented letter become %C3%A9, "+" becomes %2B and "@" becomes %40. A
    // bare "+" in a query is commonly read as a space.
    account.firstName = "Jos\xc3\xa9";
    account.mail = "a+b@x.org";

    // Runs one id past the end: 30 must be refused by perform, yet callsAfterDismissal still
    // demands that the pop-up was dismissed for it.
    for (int id = 1; id <= 30; ++id)
    {
        SCOPED_TRACE (id);
        const bool known = menuBar.perform (juce::ApplicationCommandTarget::InvocationInfo (id));
        EXPECT_EQ (id <= 29, known);
        const auto calls = callsAfterDismissal();

        if (const auto operation = RecordingMenuBar::operationOf (id); operation.isNotEmpty())
            EXPECT_EQ (juce::StringArray (operation), calls);
        else
            EXPECT_TRUE (calls.isEmpty()) << calls.joinIntoString (", ");
    }

    EXPECT_EQ (1, choosers.count ("openProject"));

    // Help menu order of the ids: 24, 25, 26, 27, 28, 29.
    const juce::StringArray expected{
        webPages::address (webPages::addUserForm),
        webPages::address (webPages::tutorialAndFaq),
        webPages::address (webPages::feedbackForm) + juce::String ("?firstname=Jos%C3%A9&email=a%2Bb%40x.org&computer=Linux&version=1.2.24"),
        webPages::address (webPages::termsAndConditions),
        webPages::address (webPages::shortcuts),
        webPages::address (webPages::privacyPolicy),
    };

    // Both lists are sorted before they are compared, so the order in which the addresses arrive
    // does not matter.
    auto opened = browser.waitForAddresses (6);
    opened.sort (false);
    auto sortedExpected = expected;
    sortedExpected.sort (false);
    EXPECT_EQ (sortedExpected, opened);
}

TEST_F (MenuBarFixture, OpenProjectAsksForAFileEachTime)
{
    const auto project = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("a.zelq");
    ASSERT_TRUE (project.replaceWithText ("{}"));

    // The false asks for a synchronous call, so the dialog can be looked up on the next line
    // without running a message loop.
    menuBar.invokeDirectly ((int) MenuCommandId::openProject, false);
    auto* first = choosers.latest ("openProject");
    ASSERT_NE (nullptr, first);
    EXPECT_EQ (std::vector<juce::File>{ juce::File::getSpecialLocation (juce::File::userDesktopDirectory) }, first->starts);
    // An empty file stands for a cancelled dialog: nothing beyond the dismissal may be recorded.
    first->answer ({});
    EXPECT_EQ (juce::StringArray ("dismissPopUp"), menuBar.calls);

    menuBar.calls.clear();
    menuBar.invokeDirectly ((int) MenuCommandId::openProject, false);
    auto* second = choosers.latest ("openProject");
    // A different chooser object shows that the second command opened a new dialog and did not
    // reuse the answered one.
    ASSERT_NE (first, second);
    second->answer (project);
    EXPECT_EQ (juce::StringArray (juce::String ("dismissPopUp"), "requestOpenProject " + juce::URL (project).toString (true)), menuBar.calls);
}

TEST_F (MenuBarFixture, SaveRoads)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto current = home.getChildFile ("current.zelq");
    // The name has two dots on purpose: only the last extension may be replaced, so the dialog
    // must suggest "beach.day.zelq".
    const juce::URL video (home.getChildFile ("clips/beach.day.mp4"));

    // One way through save: the state before it, the user's answer, and the outcome. An empty
    // savedTo means that no save may be recorded, an empty callback that none may be called, and
    // an empty currentAfter that no project is current afterwards.
    struct Road
    {
        const char* what;
        bool hasCurrent;
        bool hasVideo;
        std::optional<juce::String> chosen; // nullopt: no dialog expected; "": cancelled
        bool saveSucceeds;
        bool makeCurrent;
        std::optional<juce::String> savedTo;
        std::optional<bool> callback;
        juce::String currentAfter;
    };

    // A chosen "film" is saved as "film.zelq", while "film.zelq" keeps its name. The chosen file
    // becomes current only if the save succeeds and makeCurrent is set; a failed save to the
    // current file leaves it current. Without a video there is no dialog, and the callback gets
    // false.
    const Road roads[] = {
        { "to the current file", true, true, std::nullopt, true, true, "current.zelq", true, "current.zelq" },
        { "to the current file, failing", true, true, std::nullopt, false, true, "current.zelq", false, "current.zelq" },
        { "without a video", false, false, std::nullopt, true, true, std::nullopt, false, "" },
        { "dialog cancelled", false, true, juce::String(), true, true, std::nullopt, false, "" },
        { "chosen, made current", false, true, juce::String ("film"), true, true, "film.zelq", true, "film.zelq" },
        { "chosen, not made current", false, true, juce::String ("film.zelq"), true, false, "film.zelq", true, "" },
        { "chosen, failing", false, true, juce::String ("film"), false, true, "film.zelq", false, "" },
    };

    for (const auto& road : roads)
    {
        SCOPED_TRACE (road.what);
        // A new bar for each road, so that the current project, the video and the recorded calls
        // do not carry over. The choosers are shared by all roads.
        RecordingMenuBar bar (&account, &settings);
        bar.setChooserFactory (choosers.factory());
        bar.saveSucceeds = road.saveSucceeds;

        if (road.hasCurrent)
            bar.setCurrentProject (juce::URL (current));

        if (road.hasVideo)
            bar.videoUrl = video;

        std::vector<bool> answers;
        bar.save ([&answers] (bool saved)
                  { answers.push_back (saved); },
                  road.makeCurrent);

        auto* dialog = choosers.latest ("saveFile");

        // Tests whether an answer is given at all, not whether it is empty: the cancelled road
        // holds an empty string and must still see an open dialog.
        if (road.chosen)
        {
            ASSERT_TRUE (dialog != nullptr && dialog->isOpen());
            EXPECT_EQ (juce::String ("beach.day.zelq"), dialog->starts.back().getFileName());
            dialog->answer (road.chosen->isEmpty() ? juce::File() : home.getChildFile (*road.chosen));
        }
        else if (dialog != nullptr)
        {
            // The choosers may still hold a dialog from an earlier road, so finding one is no
            // failure; it just must not be open.
            EXPECT_FALSE (dialog->isOpen());
        }

        juce::StringArray saves;

        for (const auto& call : bar.calls)
            if (call.startsWith ("saveProject "))
                saves.add (call);

        if (road.savedTo)
            EXPECT_EQ (juce::StringArray ("saveProject " + home.getChildFile (*road.savedTo).getFullPathName()), saves);
        else
            EXPECT_TRUE (saves.isEmpty());

        if (road.callback)
            EXPECT_EQ (std::vector<bool>{ *road.callback }, answers);
        else
            EXPECT_TRUE (answers.empty());

        EXPECT_EQ (road.currentAfter.isEmpty() ? juce::String() : juce::URL (home.getChildFile (road.currentAfter)).toString (true),
                   bar.getCurrentProjectUrl().toString (true));
    }
}
