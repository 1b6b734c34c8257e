#pragma once

#include "ui/look/CustomLookAndFeel.h"

/**
    The look of the menus opened from the main menu bar: a translucent rounded
    body, 30-px rows at least 200 px wide (6-px separators) with an accent
    highlight, white text (secondary grey when disabled), the item's shortcut
    text on the right in secondary grey (white on the highlight), and a
    chevron for a sub-menu. A menu widens where a name and its shortcut need
    more than 200 px. No ticks or icons are drawn. Message thread only.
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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuBarLookAndFeel)
};
