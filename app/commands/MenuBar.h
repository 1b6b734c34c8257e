#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AppSettings;
struct UserAccount;

/**
    The application's menu-bar model and its command manager.

    The bar shows no names until enableMenus() is called, which the main
    component does when the editor page appears; until then the bar is
    also hidden by its owner. The command manager's key-mapping set is what
    the main component attaches as a key listener at the same moment.

    This is the menu as far as the start-up pages need it: the six menus are
    still empty and no commands are registered yet.

    Message thread only.
*/
class MenuBar : public juce::MenuBarModel
{
public:
    /** Neither object is read here: both belong to the main component, which
        builds them after this part. */
    MenuBar (UserAccount* userAccountToUse, AppSettings* settingsToUse);
    ~MenuBar() override;

    //==============================================================================
    /** No names until the menus are enabled, then the six menu names. */
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    /** The command manager's key-mapping set. */
    virtual juce::KeyPressMappingSet* getKeyMappings();

    /** From now on the bar shows its menus. */
    void enableMenus();

    bool areMenusEnabled() const noexcept { return menusEnabled; }

    /** The bar component (owned here; shown by the main component). */
    juce::MenuBarComponent* getMenuBarComponent() const noexcept { return menuBarComponent.get(); }

    /** The height of the bar, in pixels. */
    static constexpr int barHeight = 32;

protected:
    //==============================================================================
    /** Made by the owner once the model is complete. */
    std::unique_ptr<juce::MenuBarComponent> menuBarComponent;
    juce::ApplicationCommandManager commandManager;
    bool menusEnabled = false;
    UserAccount* userAccount = nullptr;
    AppSettings* settings = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBar)
};
