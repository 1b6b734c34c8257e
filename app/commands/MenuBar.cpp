#include "MenuBar.h"

MenuBar::MenuBar (UserAccount* userAccountToUse, AppSettings* settingsToUse)
    : userAccount (userAccountToUse)
    , settings (settingsToUse)
{
    setApplicationCommandManagerToWatch (&commandManager);
}

MenuBar::~MenuBar()
{
    setApplicationCommandManagerToWatch (nullptr);
    menuBarComponent.reset();
}

juce::StringArray MenuBar::getMenuBarNames()
{
    if (! menusEnabled)
        return {};

    return { "File", "Edit", "Transport", "Export", "Snapshots", "Help" };
}

juce::PopupMenu MenuBar::getMenuForIndex (int, const juce::String&)
{
    return {};
}

void MenuBar::menuItemSelected (int, int)
{
}

juce::KeyPressMappingSet* MenuBar::getKeyMappings()
{
    return commandManager.getKeyMappings();
}

void MenuBar::enableMenus()
{
    menusEnabled = true;
    commandManager.commandStatusChanged();
}
