#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The application's commands. The numbers are the command ids the command
    manager, the menus and the key mappings use. */
enum class MenuCommandId : int
{
    newProject = 1,
    openProject = 2,
    saveProject = 3,
    saveProjectAs = 4,
    quit = 5,
    undo = 6,
    redo = 7,
    addSection = 8,
    removeSection = 9,
    reshuffleSection = 10,
    toggleBrandMelody = 11,
    importVideo = 12,
    selectVevirAzidavav = 13,
    openSoundTrackVolume = 14,
    openOriginalAudioVolume = 15,
    playPause = 16,
    stop = 17,
    showExportPopUp = 18,
    exportVideo = 19,
    exportAudio = 20,
    openSnapshots = 21,
    openHistory = 22,
    takeSnapshot = 23,
    addUser = 24,
    tutorialAndFaq = 25,
    shareFeedback = 26,
    termsAndConditions = 27,
    shortcuts = 28,
    privacyPolicy = 29
};

/** One command: its id, the name shown in the menus (also its description),
    its category and its default key. */
struct MenuCommand
{
    int commandId;
    const char* name;
    const char* category;
    int keyCode;        ///< a lower-case letter, ' ' or the escape key's code (27)
    int modifiers;      ///< juce::ModifierKeys flags: 1 Shift, 2 Ctrl
    bool hasDefaultKey; ///< false: keyCode and modifiers are unused (0)
};

/** The 29 commands, in the order the command manager registers them (ids 1
    to 27, then 29 and 28). */
extern const std::array<MenuCommand, 29> menuCommands;

/** The first command with that id; null for an id outside the table. */
const MenuCommand* findMenuCommand (int commandId) noexcept;

//==============================================================================
/** One menu of the menu bar: its name and its items in order. An item is a
    command id, menuSeparator for a separator line, or recentProjectsMenu for
    the "Open Recent Project" submenu. */
struct MenuLayout
{
    const char* name;
    std::vector<int> items;
};

constexpr int menuSeparator = 0;
constexpr int recentProjectsMenu = -1;

/** The six menus, by index: "File", "Edit", "Transport", "Export",
    "Snapshots", "Help". Commands 14 and 15 are in none of them: they are
    reached only by their keys. */
const std::vector<MenuLayout>& getMenuLayouts();

/** The text of a recent-project item for the URL text stored in the recent
    list: the URL's file name with its escapes removed ("+" is a space),
    without a final ".xzq" and then without a final ".zelq" (either in any
    case). "file:///home/user/My%20Film.zelq" gives "My Film". */
juce::String recentProjectName (const juce::String& projectUrlText);
