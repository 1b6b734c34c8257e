/*
 * Lists the controller's entries by time and turns clicks and steps into one callback. Nothing is
 * cached: row counts, painting, clicks and lookups each ask the controller again, so a changed
 * list cannot leave an old pointer here. The model counts rows from the newest entry, while the
 * page's item indices count from the oldest. A click and a step both end in choose(), then ask for
 * the keyboard focus.
 */
#include "ActionsPage.h"

#include "model/project/ProjectDataController.h"

#include <algorithm>

namespace
{
// A null controller reads as an empty list, which spares the callers their own check.
std::vector<const HistoryAction*> entriesOf (const ProjectDataController* controller)
{
    return controller != nullptr ? controller->getActionsByTime() : std::vector<const HistoryAction*>();
}

const HistoryAction* entryAt (const std::vector<const HistoryAction*>& entries, int index)
{
    return index >= 0 && index < (int) entries.size() ? entries[(size_t) index] : nullptr;
}
} // namespace

HistoryListBoxModel::HistoryListBoxModel (ProjectDataController* controllerToUse)
    : controller (controllerToUse)
{
}

int HistoryListBoxModel::getNumRows()
{
    return (int) entriesOf (controller).size();
}

const HistoryAction* HistoryListBoxModel::entryAtRow (int row) const
{
    const auto entries = entriesOf (controller);
    // With 5 entries, row 0 is index 4 and row 4 is index 0; row 7 gives -2 and so null.
    return row >= 0 ? entryAt (entries, (int) entries.size() - 1 - row) : nullptr;
}

void HistoryListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* entry = entryAtRow (row);
    HistoryPageBase::paintRow (g, entry, controller != nullptr ? controller->getAssets() : nullptr,
                               width, height, selected, entry != nullptr && entry->isSnapshot());
}

void HistoryListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (onActionClicked)
        onActionClicked (entryAtRow (row));
}

//==============================================================================
ActionsPage::ActionsPage (ProjectDataController* controllerToUse)
    : HistoryPageBase (controllerToUse)
    , model (controllerToUse)
{
    model.onActionClicked = [this] (const HistoryAction* entry)
    {
        // The callback may change the lists, so entry must not be used after this call.
        choose (entry);
        takeFocus();
    };

    listBox.setModel (&model);
    // Must run here, not in the base constructor: it calls getNumItems(), which is pure virtual
    // there.
    refresh();
}

ActionsPage::~ActionsPage()
{
    // The model is destroyed before the base class's list box, which must not keep pointing at it.
    listBox.setModel (nullptr);
}

void ActionsPage::stepSelection (bool forward)
{
    const auto index = itemIndexForStep (forward);

    if (index < 0)
        return;

    choose (getItem (index));

    // The restore ran the opener's code: list the entries again rather than
    // keep a pointer across it.
    selectItem (getItem (index));
    takeFocus();
}

int ActionsPage::getNumItems() const
{
    return (int) entriesOf (controller).size();
}

const HistoryAction* ActionsPage::getItem (int index) const
{
    // The vector is a temporary, but the returned pointer leads to the entry itself and outlives
    // it.
    return entryAt (entriesOf (controller), index);
}

int ActionsPage::indexOfItem (const HistoryAction* entry) const
{
    if (entry == nullptr)
        return -1;

    const auto entries = entriesOf (controller);
    // Matches by address, so an equal entry at another address is not found.
    const auto found = std::find (entries.begin(), entries.end(), entry);
    return found != entries.end() ? (int) (found - entries.begin()) : -1;
}

void ActionsPage::choose (const HistoryAction* entry)
{
    if (onActionChosen)
        onActionChosen (entry);
}
