#pragma once

#include "app/commands/MenuCommands.h"
#include "services/files/RememberingFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AppSettings;
struct UserAccount;

/**
    The menu-bar model and the one command target of the application: the 29
    commands of menuCommands registered with one command manager (whose key
    mappings give their default keys), the six menus with the "Open Recent
    Project" submenu, and the state of the project-file commands (the current
    project file, the open and save dialogs).

    The main component derives from it and implements the command operations.
    perform() first dismisses any open pop-up, then runs the command's
    operation; the web-page commands are handled here.

    Before enableMenus() the bar has no menus; the owner shows the bar and
    attaches getKeyMappings() as a key listener when the editor appears.

    Message thread only: construction, menus, commands and the file dialogs'
    answers.
*/
class MenuBar : public juce::MenuBarModel
    , public juce::ApplicationCommandTarget
{
public:
    /** Called with whether the project was written (false also when no file
        was chosen or there was nothing to save). */
    using SaveCallback = std::function<void (bool saved)>;

    /** Makes the application's file dialogs; tests hand in dialogs that
        answer without a window. */
    using ChooserFactory = std::function<std::unique_ptr<RememberingFileChooser> (const FileChooserKind&, AppSettings*)>;

    /** Neither object is read during construction: both are members of the
        owner that are built after this part. */
    MenuBar (UserAccount* userAccount, AppSettings* settings);
    ~MenuBar() override;

    //==============================================================================
    /** "File", "Edit", "Transport", "Export", "Snapshots", "Help" once the
        menus are enabled; none before. */
    juce::StringArray getMenuBarNames() override;

    /** The menu of that index, built anew (so the recent list is current).
        Each command item carries its shortcut text (getShortcutText), which
        the menu look draws on the item's right. */
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;

    /** The keys the key mappings give the command now, each as its own text
        description ("ctrl + S"), joined by ", "; empty for a command without
        keys. */
    juce::String getShortcutText (juce::CommandID command);

    /** Every item is a command item or carries its own action. */
    void menuItemSelected (int, int) override {}

    /** The command manager's key mappings, the application's shortcuts. */
    virtual juce::KeyPressMappingSet* getKeyMappings();

    //==============================================================================
    /** Writes the project to the URL's file; false, with the project as it
        was, when it could not be written (the user has been told). */
    virtual bool saveProject (const juce::URL& projectUrl) = 0;

    /** Asks about unsaved changes, then opens the project. */
    virtual void requestOpenProject (const juce::URL& projectUrl) = 0;

    /** Asks for a file with the save dialog and saves there. The callback (when
        set) gets whether the project was written; it is called on every road,
        also when there is nothing to save or the dialog was cancelled. */
    virtual void saveProjectAs (SaveCallback callback, bool makeCurrent) = 0;

    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void quit() = 0;
    virtual void newProject() = 0;
    virtual void showExportPopUp() = 0;
    virtual void exportAudio() = 0;
    virtual void exportVideo() = 0;
    virtual void dismissPopUp() = 0;
    virtual void addSection() = 0;
    virtual void removeSection() = 0;
    virtual void reshuffleSection() = 0;
    virtual void toggleBrandMelody() = 0;
    virtual void importVideo() = 0;
    virtual void selectVevirAzidavav() = 0;
    virtual void openSnapshots() = 0;
    virtual void openHistory() = 0;
    virtual void takeSnapshot() = 0;

    /** Opens the volume pop-up of track 0 (the music) or 1 (the video's
        sound). */
    virtual void openVolume (int track) = 0;

    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual AppSettings* getSettings() = 0;

    //==============================================================================
    /** Saves to the current project file when there is one (the callback gets
        the result), otherwise saves as. */
    void save (SaveCallback callback, bool makeCurrent);

    /** Gives the bar its menus and has it fetch them again. */
    void enableMenus();

    bool areMenusEnabled() const noexcept { return menusEnabled; }

    /** The project file last opened, or saved as the current one; empty after
        a new project. */
    const juce::URL& getCurrentProjectUrl() const noexcept { return currentProjectUrl; }

    juce::MenuBarComponent* getMenuBarComponent() const noexcept { return menuBarComponent.get(); }

    /** The height of the bar, in pixels. */
    static constexpr int barHeight = 32;
    juce::ApplicationCommandManager& getCommandManager() noexcept { return commandManager; }

    /** Replaces how the file dialogs are made (null restores the native
        ones). Dialogs made before keep their kind. */
    void setChooserFactory (ChooserFactory factory);

    //==============================================================================
    ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    /** The ids of menuCommands, in its order. */
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;

    /** Name (also the description), category, flags 0 and the default key;
        an id outside the table leaves the info untouched. */
    void getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& info) override;

    /** Dismisses the open pop-up, then runs the command; false for an id
        outside 1 ... 29. */
    bool perform (const InvocationInfo& info) override;

protected:
    //==============================================================================
    /** A new file dialog of that kind, made by the chooser factory. */
    std::unique_ptr<RememberingFileChooser> makeChooser (const FileChooserKind& kind);

    /** The save-as road for a project whose video is videoFile: nothing to
        save without a video (the callback gets false); otherwise the save
        dialog proposes the video's name, and a chosen file (".zelq" added
        when its name lacks it) is saved and, when makeCurrent is set and the
        save succeeded, becomes the current project file. The callback gets
        whether the project was written. */
    void saveWithDialog (const juce::URL& videoUrl, SaveCallback callback, bool makeCurrent);

    /** The "Open Project" command: a new open dialog; its file goes to
        requestOpenProject, a cancel does nothing. */
    void chooseProjectToOpen();

    /** Opens the help page or form of a web-page command. */
    void openWebPage (MenuCommandId command);

    std::unique_ptr<juce::MenuBarComponent> menuBarComponent;
    juce::ApplicationCommandManager commandManager;
    juce::URL currentProjectUrl;
    std::unique_ptr<RememberingFileChooser> saveChooser;
    std::unique_ptr<RememberingFileChooser> openChooser;
    bool menusEnabled = false;
    UserAccount* userAccount = nullptr;

private:
    //==============================================================================
    juce::PopupMenu makeRecentProjectsMenu();

    AppSettings* settings = nullptr;
    ChooserFactory chooserFactory;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MenuBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};
