#pragma once

#include "ui/popups/ActionsPage.h"
#include "ui/popups/HistoryTabbedComponent.h"
#include "ui/popups/SnapshotsPage.h"
#include "ui/widgets/PopUpBase.h"

#include <functional>

/**
    "Versions History": restores an earlier state of the project. Two tabs:
    "Snapshots" (the named snapshots) and "History" (every history entry and
    every snapshot in time order), newest at the top. A click on a row, or
    Up and Down, restores that entry at once through the controller, then
    onProjectRestored tells the opener to rebuild the page from it. S and
    Return close the pop-up; other keys go on to the call-out box (the
    application's command keys).

    The pop-up takes the keyboard focus itself. It notices when the
    controller's lists change while it is open (a command that records an
    edit, a snapshot stored by a pop-up closing a moment after this one
    opened) and lists them again. Restoring never adds, renames or removes
    entries. A restore from the Snapshots tab marks the project changed; one
    from the History tab leaves the flag alone.

    Message thread only.
*/
class HistoryPopUp final : public PopUpBase
    , private juce::Timer
{
public:
    /** The controller is not owned and may be null (nothing to restore). */
    explicit HistoryPopUp (ProjectDataController* controller);
    ~HistoryPopUp() override;

    /** Called after every restore. */
    std::function<void()> onProjectRestored;

    void showSnapshotsTab();
    void showHistoryTab();

    /** The page of the tab shown now. */
    HistoryPageBase& getCurrentPage();

    /** Stops checking the controller's lists. */
    void openerGone() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int headerHeight = 50;
    static constexpr int snapshotsTabIndex = 0;
    static constexpr int historyTabIndex = 1;

    juce::Label headerLabel;
    SnapshotsPage snapshotsPage;
    ActionsPage actionsPage;
    HistoryTabbedComponent tabs;

private:
    //==============================================================================
    /** What tells that the controller's lists or its current entry changed. */
    struct ListsState
    {
        size_t numHistory = 0;
        size_t numSnapshots = 0;
        const void* historyData = nullptr;
        const void* snapshotsData = nullptr;
        juce::int64 newestHistoryTime = 0;
        juce::int64 newestSnapshotTime = 0;
        const void* current = nullptr;

        bool operator== (const ListsState& other) const noexcept;
    };

    ListsState readListsState() const;
    void restored();
    void timerCallback() override;

    ProjectDataController* const controller;
    ListsState listsState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPopUp)
};
