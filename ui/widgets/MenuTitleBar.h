#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The framework's menu bar, whose titles open their menus on the first
    press, also when the press comes at once after a menu or a box closed.

    The framework's bar counts a menu as open until the messages its closing
    posts have come round: a menu just closed (Escape, a click elsewhere, a
    chosen item) leaves the bar believing it open a moment longer, and input
    already waiting then (a quick hand, a busy machine) goes wrong. A press
    on a title is ignored, or closes the menu that the motion before it
    opened, as the bar slides from menu to menu while one is open. Whenever
    nothing of the program is modal, so that no menu can be open, this bar
    first tells the framework's bar that its menu has closed.

    Message thread only, like every component.
*/
class MenuTitleBar final : public juce::MenuBarComponent
{
public:
    explicit MenuTitleBar (juce::MenuBarModel* menuModel);
    ~MenuTitleBar() override = default;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    /** Tells the framework's bar that its menu has closed when no menu is
        open any more (nothing of the program is modal). */
    void settleClosedMenu();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuTitleBar)
};
