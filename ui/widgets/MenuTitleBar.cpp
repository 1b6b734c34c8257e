#include "MenuTitleBar.h"

MenuTitleBar::MenuTitleBar (juce::MenuBarModel* menuModel)
    : MenuBarComponent (menuModel)
{
}

void MenuTitleBar::mouseEnter (const juce::MouseEvent& e)
{
    settleClosedMenu();
    MenuBarComponent::mouseEnter (e);
}

void MenuTitleBar::mouseMove (const juce::MouseEvent& e)
{
    settleClosedMenu();
    MenuBarComponent::mouseMove (e);
}

void MenuTitleBar::mouseDown (const juce::MouseEvent& e)
{
    settleClosedMenu();
    MenuBarComponent::mouseDown (e);
}

void MenuTitleBar::mouseDrag (const juce::MouseEvent& e)
{
    settleClosedMenu();
    MenuBarComponent::mouseDrag (e);
}

void MenuTitleBar::settleClosedMenu()
{
    // An open menu's window is modal from its first moment to its closing,
    // so with nothing modal no menu is open, whatever the bar still counts.
    // Closing the bar's menu when it counts none is nothing to the bar; the
    // closed menu's own report, when it comes, finds it closed already.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
        showMenu (-1);
}
