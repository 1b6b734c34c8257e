#pragma once

#include "ui/popups/HistoryPageBase.h"

#include <functional>

/** The rows of the Snapshots tab: every snapshot, newest at the top, each
    with its status disc and date. Message thread only. */
class SnapshotListBoxModel final : public juce::ListBoxModel
{
public:
    explicit SnapshotListBoxModel (ProjectDataController* controller);

    /** Called with the clicked row. */
    std::function<void (int row)> onRowClicked;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    ProjectDataController* const controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotListBoxModel)
};

/**
    The Snapshots tab: the controller's snapshots in the order they were
    taken. Choosing one (a click or a step) hands its index in the snapshot
    list to onSnapshotChosen, which restores it. Message thread only.
*/
class SnapshotsPage final : public HistoryPageBase
{
public:
    explicit SnapshotsPage (ProjectDataController* controller);
    ~SnapshotsPage() override;

    /** Called with the index of the chosen snapshot in the controller's
        snapshot list. */
    std::function<void (int snapshotIndex)> onSnapshotChosen;

    void stepSelection (bool forward) override;
    int getNumItems() const override;
    const HistoryAction* getItem (int index) const override;

private:
    void choose (int snapshotIndex);

    SnapshotListBoxModel model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotsPage)
};
