/*
 * Compares the command table, the menu layouts and the recent project names with literal copies
 * written out here, so a changed id, key or order has to be changed in both places. The first test
 * matches the table row by row and the second looks for clashing keys. The third matches the
 * menus, then counts the table's ids in them, which ties the two lists together. The last feeds
 * URL texts to the name function alone.
 */
#include "app/commands/MenuCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <set>

namespace
{
// Rows with hasKey false carry 0 for keyCode and modifiers, and the real table must hold the same
// zeros.
struct ExpectedCommand
{
    int id;
    const char* name;
    const char* category;
    int keyCode;
    int modifiers;
    bool hasKey;
};

// Plain numbers that can be combined in the table, as in 2 | 1 = 3 for Ctrl+Shift. The first test
// checks them against JUCE's own flags.
constexpr int shiftFlag = 1;
constexpr int ctrlFlag = 2;

// Order, names, categories and keys, as they must be.
const ExpectedCommand expectedCommands[] = {
    { 1, "New Project", "File", 'n', ctrlFlag | shiftFlag, true },
    { 2, "Open Project", "File", 'o', ctrlFlag, true },
    { 3, "Save Project", "File", 's', ctrlFlag, true },
    { 4, "Save Project As ...", "File", 's', ctrlFlag | shiftFlag, true },
    { 5, "Quit", "File", 0, 0, false },
    { 6, "Undo", "Edit", 'z', ctrlFlag, true },
    { 7, "Redo", "Edit", 'z', ctrlFlag | shiftFlag, true },
    { 8, "Add Section", "Edit", 'a', 0, true },
    { 9, "Remove Section", "Edit", 0, 0, false },
    { 10, "Reshuffle Section", "Edit", 'r', 0, true },
    { 11, "Toggle Brand Melody", "Edit", 'b', 0, true },
    { 12, "Import Video", "Edit", 'i', ctrlFlag, true },
    { 13, "Select Vevir Azidavav", "Edit", 'u', ctrlFlag, true },
    { 14, "Open Sound Track Volume", "Edit", 'v', 0, true },
    { 15, "Open Original Audio volume", "Edit", 'o', 0, true },
    { 16, "Play / Pause", "Transport", ' ', 0, true },
    { 17, "Stop", "Transport", 27, 0, true },
    { 18, "Export ...", "Export", 'e', ctrlFlag, true },
    { 19, "Export Video", "Export", 0, 0, false },
    { 20, "Export Audio", "Export", 0, 0, false },
    { 21, "Open Snapshots", "Export", 's', 0, true },
    { 22, "Open History", "Export", 'h', 0, true },
    { 23, "Take Snapshot", "Export", 's', shiftFlag, true },
    { 24, "Add a User", "Help", 0, 0, false },
    { 25, "Tutorial & FAQ", "Help", 0, 0, false },
    { 26, "Share Feedback", "Help", 0, 0, false },
    { 27, "Terms & Conditions", "Help", 0, 0, false },
    { 29, "Privacy Policy", "Help", 0, 0, false },
    { 28, "Shortcuts", "Help", 0, 0, false },
};
} // namespace

TEST (MenuCommands, TableHoldsEveryCommandInRegistrationOrder)
{
    // Fatal on purpose: the loop runs to menuCommands.size() and would read past expectedCommands
    // if the real table were longer.
    ASSERT_EQ (std::size (expectedCommands), menuCommands.size());

    for (size_t i = 0; i < menuCommands.size(); ++i)
    {
        const auto& actual = menuCommands[i];
        const auto& expected = expectedCommands[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (expected.id, actual.commandId);
        EXPECT_STREQ (expected.name, actual.name);
        EXPECT_STREQ (expected.category, actual.category);
        EXPECT_EQ (expected.keyCode, actual.keyCode);
        EXPECT_EQ (expected.modifiers, actual.modifiers);
        EXPECT_EQ (expected.hasKey, actual.hasDefaultKey);
        // Compares addresses, so the lookup must return the table's own row and not an equal one.
        // An id is not a position: 29 stands before 28, so taking row id - 1 would fail here.
        EXPECT_EQ (&actual, findMenuCommand (expected.id));
    }

    EXPECT_EQ (juce::ModifierKeys::shiftModifier, shiftFlag);
    EXPECT_EQ (juce::ModifierKeys::ctrlModifier, ctrlFlag);
    EXPECT_EQ (juce::KeyPress::escapeKey, 27);
    EXPECT_EQ (juce::KeyPress::spaceKey, ' ');

    // 0 and 30 lie just outside the ids in use, 1 to 29.
    for (int id : { 0, 30, -1 })
        EXPECT_EQ (nullptr, findMenuCommand (id)) << id;
}

TEST (MenuCommands, NoTwoCommandsShareAKey)
{
    // A key clashes only together with its modifiers: 's' occurs four times, plain, with Shift,
    // with Ctrl and with both.
    std::set<std::pair<int, int>> keys;

    for (const auto& c : menuCommands)
    {
        // Commands without a key share the pair 0, 0 and would be reported as clashes.
        if (c.hasDefaultKey)
        {
            EXPECT_TRUE (keys.insert ({ c.keyCode, c.modifiers }).second) << c.name;
        }
    }
}

TEST (MenuCommands, MenusListEveryCommandButTheTwoVolumesOnce)
{
    struct ExpectedMenu
    {
        const char* name;
        std::vector<int> items;
    };

    const int sep = menuSeparator;
    const ExpectedMenu expected[] = {
        { "File", { 1, sep, 2, recentProjectsMenu, sep, 3, 4, sep, 5 } },
        { "Edit", { 6, 7, sep, 8, 9, 10, 11, sep, 12, 13 } },
        { "Transport", { 16, 17 } },
        { "Export", { 18, sep, 19, 20 } },
        { "Snapshots", { 21, 22, sep, 23 } },
        { "Help", { 24, 25, 28, 26, 27, 29 } },
    };

    const auto& layouts = getMenuLayouts();
    ASSERT_EQ (std::size (expected), layouts.size());
    // A multiset keeps duplicates, so a command listed in two menus counts 2 and fails below.
    std::multiset<int> listed;

    for (size_t i = 0; i < layouts.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_STREQ (expected[i].name, layouts[i].name);
        EXPECT_EQ (expected[i].items, layouts[i].items);

        for (int item : layouts[i].items)
            if (item > 0)
                listed.insert (item);
    }

    for (const auto& c : menuCommands)
    {
        // These two are reached by their keys, 'v' and 'o', and must be absent from the menus.
        const bool keyOnly = c.commandId == 14 || c.commandId == 15;
        EXPECT_EQ (keyOnly ? 0u : 1u, listed.count (c.commandId)) << c.name;
    }
}

TEST (MenuCommands, RecentProjectNames)
{
    struct Case
    {
        const char* urlText;
        const char* name;
    };

    // The endings go in one pass, .xzq before .zelq and in any case: both.zelq.xzq loses both,
    // while reversed.xzq.zelq loses only .zelq. Other endings stay, %20 and + become spaces, and
    // query and fragment are dropped.
    const Case cases[] = {
        { "file:///home/user/My%20Film.zelq", "My Film" },
        { "file:///home/user/My+Film.zelq", "My Film" },
        { "file:///home/user/old.XZQ", "old" },
        { "file:///home/user/both.zelq.xzq", "both" },
        { "file:///home/user/reversed.xzq.zelq", "reversed.xzq" },
        { "file:///home/user/Caps.ZeLq", "Caps" },
        { "file:///home/user/clip.mp4", "clip.mp4" },
        { "file:///home/user/%C3%A9t%C3%A9.zelq", "\xc3\xa9t\xc3\xa9" },
        { "file:///home/user/query.zelq?x=1#top", "query" },
        { "file:///home/my.folder/plain", "plain" },
        { "no-slash.zelq", "no-slash" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::String::fromUTF8 (c.name), recentProjectName (c.urlText)) << c.urlText;
}
