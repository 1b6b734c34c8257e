/*
 * Turns the fixed command and menu tables into a live menu bar, and turns menu choices and
 * shortcuts into calls on the derived main component. JUCE's command manager sits in the middle:
 * the constructor registers the table with it, command items and key mappings send it an id, and
 * it comes back through perform(). Saving depends on currentProjectUrl: when it is set, save()
 * writes at once, otherwise it goes through saveProjectAs(). Dialog answers arrive later as
 * callbacks on this object, so the order in the destructor matters.
 */
#include "app/commands/MenuBar.h"

#include "app/commands/ProjectFileNames.h"
#include "app/commands/WebPages.h"
#include "services/files/AppSettings.h"
#include "services/files/ProjectFile.h"
#include "services/web/UserAccount.h"
#include "ui/widgets/MenuTitleBar.h"

namespace
{
std::unique_ptr<RememberingFileChooser> makeNativeChooser (const FileChooserKind& kind, AppSettings* settings)
{
    return std::make_unique<RememberingFileChooser> (kind, settings);
}
} // namespace

// The two pointers are only stored here, not followed. Registering calls getAllCommands() and
// getCommandInfo() while the derived part does not exist yet, so this class's own versions run;
// they read nothing but the command table and must stay that way.
MenuBar::MenuBar (UserAccount* account, AppSettings* appSettings)
    : userAccount (account)
    , settings (appSettings)
    , chooserFactory (makeNativeChooser)
{
    menuBarComponent = std::make_unique<MenuTitleBar> (this);
    setApplicationCommandManagerToWatch (&commandManager);
    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
}

MenuBar::~MenuBar()
{
    // The dialogs go first, so that no answer arrives while the rest is torn
    // down; the bar and the watch go before the command manager they use.
    openChooser.reset();
    saveChooser.reset();
    menuBarComponent.reset();
    // The base class also lets go of the manager, but in its own destructor, which runs after the
    // commandManager member is gone.
    setApplicationCommandManagerToWatch (nullptr);
    commandManager.setFirstCommandTarget (nullptr);
}

//==============================================================================
juce::StringArray MenuBar::getMenuBarNames()
{
    juce::StringArray names;

    if (menusEnabled)
        for (const auto& menu : getMenuLayouts())
            names.add (menu.name);

    return names;
}

// The index counts in getMenuLayouts(), the same order getMenuBarNames() gives. The File menu, for
// example, starts with the items 1, 0, 2, -1: New Project, a line, Open Project, the recent
// submenu. The last loop looks at this menu's own items only; lines and the submenu have no
// command manager, so it passes them over.
juce::PopupMenu MenuBar::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    const auto& layouts = getMenuLayouts();

    if (! menusEnabled || ! juce::isPositiveAndBelow (topLevelMenuIndex, static_cast<int> (layouts.size())))
        return menu;

    for (int item : layouts[static_cast<size_t> (topLevelMenuIndex)].items)
    {
        if (item == menuSeparator)
            menu.addSeparator();
        else if (item == recentProjectsMenu)
            menu.addSubMenu ("Open Recent Project", makeRecentProjectsMenu());
        else
            menu.addCommandItem (&commandManager, item);
    }

    // Left empty, the menu would make its own text, with a bare letter key
    // written as "shortcut: 'A'".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (auto& entry = it.getItem(); entry.commandManager != nullptr)
            entry.shortcutKeyDescription = getShortcutText (entry.itemID);

    return menu;
}

juce::String MenuBar::getShortcutText (juce::CommandID command)
{
    juce::StringArray keys;

    for (const auto& key : commandManager.getKeyMappings()->getKeyPressesAssignedToCommand (command))
        keys.add (key.getTextDescriptionWithIcons());

    return keys.joinIntoString (", ");
}

juce::PopupMenu MenuBar::makeRecentProjectsMenu()
{
    juce::PopupMenu recent;

    if (auto* appSettings = getSettings())
    {
        for (const auto& entry : appSettings->getRecentProjects())
        {
            // A shown menu can outlive the bar, so the action holds a weak reference and its own
            // copy of the text. The URL is made only when the item is chosen.
            recent.addItem (recentProjectName (entry), [self = juce::WeakReference<MenuBar> (this), entry]
                            {
                if (self != nullptr)
                    self->requestOpenProject (juce::URL (entry)); });
        }
    }

    return recent;
}

juce::KeyPressMappingSet* MenuBar::getKeyMappings()
{
    return commandManager.getKeyMappings();
}

void MenuBar::enableMenus()
{
    // Set before the manager is told: its later notice makes the bar ask getMenuBarNames() again,
    // which must then see true.
    menusEnabled = true;
    commandManager.commandStatusChanged();
}

void MenuBar::setChooserFactory (ChooserFactory factory)
{
    // The factory is never left empty, so makeChooser() can call it unchecked; calling an empty
    // std::function would throw.
    chooserFactory = factory != nullptr ? std::move (factory) : ChooserFactory (makeNativeChooser);
}

std::unique_ptr<RememberingFileChooser> MenuBar::makeChooser (const FileChooserKind& kind)
{
    return chooserFactory (kind, settings);
}

//==============================================================================
void MenuBar::save (SaveCallback callback, bool makeCurrent)
{
    // A project without a file yet takes the dialog road, and the callback goes with it.
    // makeCurrent matters only there, since the other road writes to the current file already.
    if (currentProjectUrl.isEmpty())
    {
        saveProjectAs (std::move (callback), makeCurrent);
        return;
    }

    const auto saved = saveProject (juce::URL (currentProjectUrl));

    if (callback != nullptr)
        callback (saved);
}

void MenuBar::saveWithDialog (const juce::URL& videoUrl, SaveCallback callback, bool makeCurrent)
{
    const auto report = [] (const SaveCallback& k, bool saved)
    {
        if (k != nullptr)
            k (saved);
    };

    if (videoUrl.isEmpty())
    {
        report (callback, false);
        return;
    }

    // Made on first use and kept, so a factory set later does not reach it; the open dialog is
    // made anew each time.
    if (saveChooser == nullptr)
        saveChooser = makeChooser (fileChooserKinds::saveFile);

    const auto proposedName = projectFileNames::defaultNameFor (localFileOf (videoUrl));

    // The lambda keeps this as a plain pointer, which holds because the destructor drops the
    // dialog first.
    auto onChosen = [this, callback = std::move (callback), makeCurrent, report] (const juce::File& file, const juce::URL&)
    {
        if (file == juce::File())
        {
            report (callback, false);
            return;
        }

        // The project goes to the completed name: film becomes film.zelq, while film.ZELQ stays as
        // it is.
        const juce::URL target (projectFileNames::withProjectExtension (file));
        const auto saved = saveProject (target);

        // A move from a fresh copy: copy-assigning a URL copies its empty
        // post data through a null pointer.
        if (saved && makeCurrent)
            currentProjectUrl = juce::URL (target);

        // Reported last, so with makeCurrent the callback already sees the new current project
        // file; a failed save leaves the old one.
        report (callback, saved);
    };

    saveChooser->launch (std::move (onChosen), proposedName);
}

void MenuBar::chooseProjectToOpen()
{
    auto onChosen = [this] (const juce::File&, const juce::URL& url)
    {
        if (! url.isEmpty())
            requestOpenProject (url);
    };

    // The member keeps the dialog alive after this call returns, until its answer comes; a second
    // Open Project command replaces it.
    openChooser = makeChooser (fileChooserKinds::openProject);
    openChooser->launch (std::move (onChosen), {});
}

void MenuBar::openWebPage (MenuCommandId command)
{
    // A box that says no browser could be started is made around the whole
    // window, not the bar at its top: the window manager may show a new
    // window where it was made for a moment before it goes where it is
    // placed, and a box made around the bar lay partly above the screen.
    auto* window = menuBarComponent->getTopLevelComponent();

    if (command == MenuCommandId::shareFeedback)
    {
        const auto firstName = userAccount != nullptr ? userAccount->firstName : std::string();
        const auto mail = userAccount != nullptr ? userAccount->mail : std::string();
        webPages::openOrSayWhy (webPages::feedbackAddressForThisComputer (firstName, mail), window);
        return;
    }

    static constexpr std::pair<MenuCommandId, const char*> pages[]{
        { MenuCommandId::addUser, webPages::addUserForm },
        { MenuCommandId::tutorialAndFaq, webPages::tutorialAndFaq },
        { MenuCommandId::termsAndConditions, webPages::termsAndConditions },
        { MenuCommandId::shortcuts, webPages::shortcuts },
        { MenuCommandId::privacyPolicy, webPages::privacyPolicy },
    };

    for (const auto& [id, page] : pages)
        if (id == command)
            webPages::openOrSayWhy (webPages::address (page), window);
}

//==============================================================================
void MenuBar::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : menuCommands)
        commands.add (command.commandId);
}

void MenuBar::getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& info)
{
    const auto* command = findMenuCommand (commandId);

    if (command == nullptr)
        return;

    // Flags 0 mean enabled and unticked, so no command is greyed out by its info.
    info.setInfo (command->name, command->name, command->category, 0);

    // Save Project As gives 's' with 2 | 1 = 3, that is Ctrl+Shift+S. The flag decides whether
    // there is a key, not a zero key code.
    if (command->hasDefaultKey)
        info.addDefaultKeypress (command->keyCode, juce::ModifierKeys (command->modifiers));
}

bool MenuBar::perform (const InvocationInfo& info)
{
    // This must come before the switch: after it, the volume or export pop-up a command has just
    // opened would be dismissed again. An id that is not handled dismisses the pop-up too.
    dismissPopUp();

    using Id = MenuCommandId;

    switch (static_cast<Id> (info.commandID))
    {
        case Id::newProject:
            newProject();
            break;
        case Id::openProject:
            chooseProjectToOpen();
            break;
        case Id::saveProject:
            save (nullptr, true);
            break;
        case Id::saveProjectAs:
            saveProjectAs (nullptr, true);
            break;
        case Id::quit:
            quit();
            break;
        case Id::undo:
            undo();
            break;
        case Id::redo:
            redo();
            break;
        case Id::addSection:
            addSection();
            break;
        case Id::removeSection:
            removeSection();
            break;
        case Id::reshuffleSection:
            reshuffleSection();
            break;
        case Id::toggleBrandMelody:
            toggleBrandMelody();
            break;
        case Id::importVideo:
            importVideo();
            break;
        case Id::selectVevirAzidavav:
            selectVevirAzidavav();
            break;
        case Id::openSoundTrackVolume:
            openVolume (0);
            break;
        case Id::openOriginalAudioVolume:
            openVolume (1);
            break;
        case Id::playPause:
            playPause();
            break;
        case Id::stop:
            stop();
            break;
        case Id::showExportPopUp:
            showExportPopUp();
            break;
        case Id::exportVideo:
            exportVideo();
            break;
        case Id::exportAudio:
            exportAudio();
            break;
        case Id::openSnapshots:
            openSnapshots();
            break;
        case Id::openHistory:
            openHistory();
            break;
        case Id::takeSnapshot:
            takeSnapshot();
            break;
        case Id::addUser:
        case Id::tutorialAndFaq:
        case Id::shareFeedback:
        case Id::termsAndConditions:
        case Id::shortcuts:
        case Id::privacyPolicy:
            openWebPage (static_cast<Id> (info.commandID));
            break;
        default:
            return false;
    }

    return true;
}
