#pragma once

#include "ui/popups/HistoryPageBase.h"

#include <functional>

/** The rows of the History tab: every history entry and every snapshot in
    time order, newest at the top; snapshot rows carry their status disc and
    date. The entries are listed afresh for every row painted or clicked.
    Message thread only. */
class HistoryListBoxModel final : public juce::ListBoxModel
{
public:
    explicit HistoryListBoxModel (ProjectDataController* controller);

    /** Called with the entry of the clicked row, which is valid only during
        the call. */
    std::function<void (const HistoryAction* entry)> onActionClicked;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

private:
    const HistoryAction* entryAtRow (int row) const;

    ProjectDataController* const controller;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryListBoxModel)
};

/**
    The History tab: every history entry and every snapshot, oldest first by
    time. Choosing one (a click or a step) hands the entry to
    onActionChosen, which restores it; the pointer is valid only during that
    call. Message thread only.
*/
class ActionsPage final : public HistoryPageBase
{
public:
    explicit ActionsPage (ProjectDataController* controller);
    ~ActionsPage() override;

    /** Called with the chosen entry (see above). */
    std::function<void (const HistoryAction* entry)> onActionChosen;

    void stepSelection (bool forward) override;
    int getNumItems() const override;
    const HistoryAction* getItem (int index) const override;
    int indexOfItem (const HistoryAction* entry) const override;

private:
    void choose (const HistoryAction* entry);

    HistoryListBoxModel model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActionsPage)
};
