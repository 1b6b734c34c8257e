#pragma once

#include "ui/look/TabbedComponentLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The two tabs of the history pop-up: a 30-px tab bar on top whose buttons
    share its width equally, and the page of the current tab below it.

    The tab buttons take no keyboard focus, so the keys stay with the pop-up
    (which steps the lists with the arrow keys). When the component becomes
    visible it lays itself out again on the next turn of the message loop,
    once the pop-up has its final size. Message thread only.
*/
class HistoryTabbedComponent final : public juce::TabbedComponent
{
public:
    HistoryTabbedComponent();
    ~HistoryTabbedComponent() override;

    /** The widths of n tabs sharing `total` pixels: each gets total / n and
        the first total % n one pixel more. Empty for n <= 0. */
    static std::vector<int> equalTabWidths (int total, int numTabs);

    static constexpr int tabBarDepth = 30;

    void resized() override;
    void visibilityChanged() override;

protected:
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;

private:
    TabbedComponentLookAndFeel tabLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryTabbedComponent)
};
