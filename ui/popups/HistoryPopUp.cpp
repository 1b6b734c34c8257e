/*
 * Puts the two history pages in tabs and connects their choices to the controller, then to the
 * opener. A click or an arrow key makes the current page hand over an entry or index; the
 * controller restores it and restored() tells the opener. Separately, a timer compares a small
 * fingerprint of the controller's lists with the last one and refreshes both pages when it
 * differs. openerGone() ends that polling.
 */
#include "HistoryPopUp.h"

#include "model/project/ProjectDataController.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

#include <tuple>

namespace
{
/** How often the pop-up looks for lists changed behind its back. */
constexpr int listsCheckMilliseconds = 200;
} // namespace

HistoryPopUp::HistoryPopUp (ProjectDataController* controllerToUse)
    : PopUpBase ("History")
    , snapshotsPage (controllerToUse)
    , actionsPage (controllerToUse)
    , controller (controllerToUse)
{
    headerLabel.setText ("Versions History", juce::dontSendNotification);
    headerLabel.setJustificationType (juce::Justification::centred);
    headerLabel.setFont (getAppFont (3));
    headerLabel.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible ({ &headerLabel, &tabs });

    tabs.setOutline (0);
    tabs.setColour (juce::TabbedComponent::backgroundColourId, juce::Colours::transparentBlack);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    tabs.setColour (juce::TabbedButtonBar::tabOutlineColourId, juce::Colours::transparentBlack);
    // The false keeps the tabs from deleting the pages, which are members here. They are declared
    // before the tabs and so outlive them.
    tabs.addTab ("Snapshots", Palette::panel, &snapshotsPage, false);
    tabs.addTab ("History", Palette::panel, &actionsPage, false);

    // Opens on the tab that suits the current entry: Snapshots for a snapshot, History for
    // anything else or for none.
    const auto* current = controller != nullptr ? controller->getCurrent() : nullptr;
    tabs.setCurrentTabIndex (current != nullptr && current->isSnapshot() ? snapshotsTabIndex : historyTabIndex);

    actionsPage.onActionChosen = [this] (const HistoryAction* entry)
    {
        // The opener is told only if the controller reports that the entry was applied.
        if (controller != nullptr && controller->applyAction (entry))
            restored();
    };

    snapshotsPage.onSnapshotChosen = [this] (int index)
    {
        if (controller == nullptr)
            return;

        controller->loadSnapshot (index);
        restored();
    };

    setWantsKeyboardFocus (true);
    // Taken before the timer starts, so the first tick compares with the lists as they are now,
    // not with an empty state.
    listsState = readListsState();
    startTimer (listsCheckMilliseconds);
}

HistoryPopUp::~HistoryPopUp()
{
    stopTimer();
}

void HistoryPopUp::openerGone()
{
    stopTimer();
}

void HistoryPopUp::showSnapshotsTab()
{
    tabs.setCurrentTabIndex (snapshotsTabIndex);
}

void HistoryPopUp::showHistoryTab()
{
    tabs.setCurrentTabIndex (historyTabIndex);
}

HistoryPageBase& HistoryPopUp::getCurrentPage()
{
    if (tabs.getCurrentTabIndex() == snapshotsTabIndex)
        return snapshotsPage;

    return actionsPage;
}

bool HistoryPopUp::keyPressed (const juce::KeyPress& key)
{
    // The letter matches in either case, but only without modifiers.
    if (key == juce::KeyPress ('s') || key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        close();
        return true;
    }

    // isKeyCode() ignores modifiers, so Shift+Down steps too. Down means forward, towards older
    // entries.
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey))
    {
        getCurrentPage().stepSelection (key.isKeyCode (juce::KeyPress::downKey));
        return true;
    }

    return false;
}

void HistoryPopUp::paint (juce::Graphics& g)
{
    g.fillAll (Palette::panel);
    g.setColour (Palette::outline);
    // The left, top and right edges fall outside the component and are clipped. Only the bottom
    // edge shows, as a 2-px line at y 48 to 50 under the header.
    g.drawRect (juce::Rectangle<int> (-6, -6, getWidth() + 12, headerHeight + 6), 2);
}

void HistoryPopUp::resized()
{
    headerLabel.setBounds (0, 0, getWidth(), headerHeight);
    // A pop-up lower than the header gives the tabs height 0, not a negative one.
    tabs.setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));
}

bool HistoryPopUp::ListsState::operator== (const ListsState& other) const noexcept
{
    // Both sides go through the same tie, so a new field needs adding in this one place to be
    // compared.
    const auto tie = [] (const ListsState& s)
    {
        return std::tie (s.numHistory, s.numSnapshots, s.historyData, s.snapshotsData, s.newestHistoryTime,
                         s.newestSnapshotTime, s.current);
    };

    return tie (*this) == tie (other);
}

HistoryPopUp::ListsState HistoryPopUp::readListsState() const
{
    ListsState state;

    if (controller == nullptr)
        return state;

    const auto& history = controller->getHistory();
    const auto& snapshots = controller->getSnapshots();
    state.numHistory = history.size();
    state.numSnapshots = snapshots.size();
    // These addresses are only compared, never followed, so they may go stale between ticks.
    state.historyData = history.data();
    state.snapshotsData = snapshots.data();
    // Catches a list that drops its oldest entry as it gains a new one: the count, and perhaps the
    // address, stay the same, but the newest time moves on. An empty list reads as 0.
    state.newestHistoryTime = history.empty() ? 0 : history.back().getTimestamp();
    state.newestSnapshotTime = snapshots.empty() ? 0 : snapshots.back().getTimestamp();
    // A change of the current entry alone also triggers a refresh, which moves the selection to
    // it.
    state.current = controller->getCurrent();
    return state;
}

void HistoryPopUp::restored()
{
    if (onProjectRestored)
        onProjectRestored();
}

void HistoryPopUp::timerCallback()
{
    const auto state = readListsState();

    if (state == listsState)
        return;

    // Both pages are refreshed because the History tab lists snapshots as well.
    listsState = state;
    snapshotsPage.refresh();
    actionsPage.refresh();
}
