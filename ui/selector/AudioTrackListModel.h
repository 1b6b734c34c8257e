#pragma once

#include "ui/selector/AudioTrackItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The model of the selector's package list: one AudioTrackItem per package
    of the filtered list it points at. It remembers the chosen package, the
    package whose preview was last toggled and the highlighted package, and
    gives each refreshed row the states that go with its package.

    The list makes row components for every visible slot, also past the last
    package: those rows are returned unfilled and keep whatever package they
    showed before, so an owner that walks the row components must stop at
    getNumRows().

    Message thread only. The packages belong to the asset manager and outlive
    the model; the model is destroyed before the list it serves.
*/
class AudioTrackListModel final : public juce::ListBoxModel
{
public:
    AudioTrackListModel (AudioTrackItemDelegate* delegate, Package* chosen, juce::ListBox* list);

    /** The rows, in order; not owned. Null means no rows. */
    void setPackages (const std::vector<Package*>* rows) noexcept { packages = rows; }
    void setPreviewing (Package* p) noexcept { previewing = p; }
    void setCurrent (Package* p) noexcept { current = p; }

    Package* getCurrent() const noexcept { return current; }
    Package* getPreviewing() const noexcept { return previewing; }
    Package* getChosen() const noexcept { return chosen; }

    /** True while the list is asking for a row component: a row's reports
        then come from inside the list's own update. */
    bool isRefreshing() const noexcept { return refreshing; }

    /** The package of a row, or null outside the rows. */
    Package* getPackage (int row) const noexcept;

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

private:
    const std::vector<Package*>* packages = nullptr;
    AudioTrackItemDelegate* delegate = nullptr;
    Package* chosen = nullptr;
    Package* previewing = nullptr;
    Package* current = nullptr;
    juce::ListBox* list = nullptr;
    bool refreshing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioTrackListModel)
};
