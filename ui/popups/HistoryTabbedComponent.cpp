/*
 * Lets the base class lay out the tab bar and page, then replaces the tab buttons' bounds so that
 * they fill the bar. Size changes and the deferred call from visibilityChanged() both go through
 * resized().
 */
#include "HistoryTabbedComponent.h"

HistoryTabbedComponent::HistoryTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setTabBarDepth (tabBarDepth);
    getTabbedButtonBar().setLookAndFeel (&tabLookAndFeel);
}

HistoryTabbedComponent::~HistoryTabbedComponent()
{
    // The look is a member, destroyed before the base class and its bar, so the bar must let go of
    // it here.
    getTabbedButtonBar().setLookAndFeel (nullptr);
}

std::vector<int> HistoryTabbedComponent::equalTabWidths (int total, int numTabs)
{
    std::vector<int> widths;

    // For 100 px and 3 tabs: 34, 33, 33. With no tabs the loop body, and so the division, never
    // runs.
    for (int i = 0; i < numTabs; ++i)
        widths.push_back (total / numTabs + (i < total % numTabs ? 1 : 0));

    return widths;
}

void HistoryTabbedComponent::resized()
{
    juce::TabbedComponent::resized();

    auto& bar = getTabbedButtonBar();
    const auto widths = equalTabWidths (bar.getWidth(), bar.getNumTabs());
    int x = 0;

    for (int i = 0; i < (int) widths.size(); ++i)
    {
        if (auto* button = bar.getTabButton (i))
            button->setBounds (x, 0, widths[(size_t) i], bar.getHeight());

        x += widths[(size_t) i];
    }
}

void HistoryTabbedComponent::visibilityChanged()
{
    juce::TabbedComponent::visibilityChanged();

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<HistoryTabbedComponent> (this)]
    {
        if (safeThis != nullptr)
            safeThis->resized();
    });
}

juce::TabBarButton* HistoryTabbedComponent::createTabButton (const juce::String& tabName, int tabIndex)
{
    auto* button = juce::TabbedComponent::createTabButton (tabName, tabIndex);
    button->setWantsKeyboardFocus (false);
    return button;
}
