/*
 * Lists the controller's snapshots and reports the one the user picks. The list runs from oldest
 * to newest but the rows from newest to oldest, so a row number must be converted before it is
 * used as an index. Clicks reach the page through the row model's callback, and they and the steps
 * meet in choose(). Without a controller the list is simply empty.
 */
#include "SnapshotsPage.h"

#include "model/project/ProjectDataController.h"

SnapshotListBoxModel::SnapshotListBoxModel (ProjectDataController* controllerToUse)
    : controller (controllerToUse)
{
}

int SnapshotListBoxModel::getNumRows()
{
    return controller != nullptr ? (int) controller->getSnapshots().size() : 0;
}

void SnapshotListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const HistoryAction* entry = nullptr;

    if (controller != nullptr)
    {
        const auto& snapshots = controller->getSnapshots();
        // With 5 snapshots, row 0 shows index 4 and row 4 shows index 0. A list box may ask for
        // rows past the last one; their index is negative, so the entry stays null.
        const auto index = (int) snapshots.size() - 1 - row;

        if (row >= 0 && index >= 0)
            entry = &snapshots[(size_t) index];
    }

    HistoryPageBase::paintRow (g, entry, controller != nullptr ? controller->getAssets() : nullptr,
                               width, height, selected, true);
}

void SnapshotListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (onRowClicked)
        onRowClicked (row);
}

//==============================================================================
SnapshotsPage::SnapshotsPage (ProjectDataController* controllerToUse)
    : HistoryPageBase (controllerToUse)
    , model (controllerToUse)
{
    model.onRowClicked = [this] (int row)
    {
        const auto index = itemIndexForRow (row);

        // A negative index chooses nothing, but the page takes the focus either way.
        if (controller != nullptr && index >= 0)
            choose (index);

        takeFocus();
    };

    listBox.setModel (&model);
    refresh();
}

SnapshotsPage::~SnapshotsPage()
{
    // The model is a member of this class and is destroyed before the inherited list box, which
    // must not keep a pointer to it.
    listBox.setModel (nullptr);
}

void SnapshotsPage::stepSelection (bool forward)
{
    const auto index = itemIndexForStep (forward);

    if (index < 0)
        return;

    choose (index);
    // The item is looked up after the callback has run, so no pointer into the snapshot list is
    // held while the opener acts.
    selectItem (getItem (index));
    takeFocus();
}

int SnapshotsPage::getNumItems() const
{
    return controller != nullptr ? (int) controller->getSnapshots().size() : 0;
}

const HistoryAction* SnapshotsPage::getItem (int index) const
{
    if (controller == nullptr || index < 0 || index >= getNumItems())
        return nullptr;

    return &controller->getSnapshots()[(size_t) index];
}

void SnapshotsPage::choose (int snapshotIndex)
{
    if (onSnapshotChosen)
        onSnapshotChosen (snapshotIndex);
}
