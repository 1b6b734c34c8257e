/*
 * Holds the fixed tables behind the menu bar: one row per command, with its name, category and
 * default key, and one list of command ids per menu. The two are joined by id alone: the command
 * manager is fed from the first and the menus are laid out from the second, so a command can be
 * registered without standing in a menu. A small helper turns stored project addresses into menu
 * text.
 */
#include "app/commands/MenuCommands.h"

namespace
{
constexpr int shift = 1; // juce::ModifierKeys::shiftModifier
constexpr int ctrl = 2;  // juce::ModifierKeys::ctrlModifier
constexpr int escape = 27;

constexpr MenuCommand command (MenuCommandId id, const char* name, const char* category)
{
    return { static_cast<int> (id), name, category, 0, 0, false };
}

constexpr MenuCommand command (MenuCommandId id, const char* name, const char* category, int keyCode, int modifiers)
{
    return { static_cast<int> (id), name, category, keyCode, modifiers, true };
}
} // namespace

using Id = MenuCommandId;

// The letter S serves four commands, told apart by their modifiers: 0 Open Snapshots, 1 Take
// Snapshot, 2 Save Project, 3 Save Project As. The size is fixed, so taking a row out without
// lowering 29 still compiles and leaves a last row with id 0 and a null name.
const std::array<MenuCommand, 29> menuCommands{
    command (Id::newProject, "New Project", "File", 'n', ctrl | shift),
    command (Id::openProject, "Open Project", "File", 'o', ctrl),
    command (Id::saveProject, "Save Project", "File", 's', ctrl),
    command (Id::saveProjectAs, "Save Project As ...", "File", 's', ctrl | shift),
    command (Id::quit, "Quit", "File"),
    command (Id::undo, "Undo", "Edit", 'z', ctrl),
    command (Id::redo, "Redo", "Edit", 'z', ctrl | shift),
    command (Id::addSection, "Add Section", "Edit", 'a', 0),
    command (Id::removeSection, "Remove Section", "Edit"),
    command (Id::reshuffleSection, "Reshuffle Section", "Edit", 'r', 0),
    command (Id::toggleBrandMelody, "Toggle Brand Melody", "Edit", 'b', 0),
    command (Id::importVideo, "Import Video", "Edit", 'i', ctrl),
    command (Id::selectVevirAzidavav, "Select Vevir Azidavav", "Edit", 'u', ctrl),
    command (Id::openSoundTrackVolume, "Open Sound Track Volume", "Edit", 'v', 0),
    command (Id::openOriginalAudioVolume, "Open Original Audio volume", "Edit", 'o', 0),
    command (Id::playPause, "Play / Pause", "Transport", ' ', 0),
    command (Id::stop, "Stop", "Transport", escape, 0),
    command (Id::showExportPopUp, "Export ...", "Export", 'e', ctrl),
    command (Id::exportVideo, "Export Video", "Export"),
    command (Id::exportAudio, "Export Audio", "Export"),
    command (Id::openSnapshots, "Open Snapshots", "Export", 's', 0),
    command (Id::openHistory, "Open History", "Export", 'h', 0),
    command (Id::takeSnapshot, "Take Snapshot", "Export", 's', shift),
    command (Id::addUser, "Add a User", "Help"),
    command (Id::tutorialAndFaq, "Tutorial & FAQ", "Help"),
    command (Id::shareFeedback, "Share Feedback", "Help"),
    command (Id::termsAndConditions, "Terms & Conditions", "Help"),
    command (Id::privacyPolicy, "Privacy Policy", "Help"),
    command (Id::shortcuts, "Shortcuts", "Help"),
};

// Searches by id because the position does not give it: the last two rows hold 29 and 28. The
// pointer leads into the table itself, so the caller does not own it.
const MenuCommand* findMenuCommand (int commandId) noexcept
{
    for (const auto& c : menuCommands)
        if (c.commandId == commandId)
            return &c;

    return nullptr;
}

const std::vector<MenuLayout>& getMenuLayouts()
{
    constexpr int separator = menuSeparator;
    constexpr int recent = recentProjectsMenu;

    // The numbers are MenuCommandId values, so an id changed there must be changed here too. The
    // category plays no part: 21 to 23 are registered under Export but shown under Snapshots.
    static const std::vector<MenuLayout> layouts{
        { "File", { 1, separator, 2, recent, separator, 3, 4, separator, 5 } },
        { "Edit", { 6, 7, separator, 8, 9, 10, 11, separator, 12, 13 } },
        { "Transport", { 16, 17 } },
        { "Export", { 18, separator, 19, 20 } },
        { "Snapshots", { 21, 22, separator, 23 } },
        { "Help", { 24, 25, 28, 26, 27, 29 } },
    };

    return layouts;
}

juce::String recentProjectName (const juce::String& projectUrlText)
{
    // Escapes are removed after the name is cut out, so an escaped slash (%2F) in it does not
    // split it.
    auto name = juce::URL::removeEscapeChars (juce::URL (projectUrlText).getFileName());

    // Each extension is tried once, in this order: Film.zelq.xzq becomes Film, but Film.xzq.zelq
    // becomes Film.xzq.
    for (const char* extension : { ".xzq", ".zelq" })
        if (name.endsWithIgnoreCase (extension))
            name = name.dropLastCharacters (juce::String (extension).length());

    return name;
}
