#pragma once

#include "ui/look/CustomLookAndFeel.h"

/**
    The look of the menus opened from the main menu bar: a translucent rounded
    body, 30-px rows at least 200 px wide (6-px separators) with an accent
    highlight, white text (secondary grey when disabled), the item's shortcut
    text on the right in secondary grey (white on the highlight), and a
    chevron for a sub-menu. A menu widens where a name and its shortcut need
    more than 200 px. No ticks or icons are drawn.

    The menus open inside the window of the bar, over its content, rather
    than in windows of their own: a window manager that raises or focuses
    the program's window (as it does when a press activates it, or when a
    box of the program has just closed) tells the framework that the window
    was configured, and the framework closes every menu that has a window
    of its own then, however soon after the press that opened it. A menu
    in the window is not touched by that, and shows the page through its
    body on any X server.

    Message thread only.
*/
class MenuBarLookAndFeel : public CustomLookAndFeel
{
public:
    MenuBarLookAndFeel() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    /** The window of the menu's target (the bar), unless the options name
        a parent. */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    /** A menu inside a window lets that window's drawing show through. */
    void preparePopupMenuWindow (juce::Component&) override;

    /** Nothing: the framework frames a menu inside a window with this, and
        the menus draw their own rounded edge. */
    void drawResizableFrame (juce::Graphics&, int width, int height, const juce::BorderSize<int>&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarLookAndFeel)
};
