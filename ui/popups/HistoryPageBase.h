#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HistoryAction;
class PackageCatalogue;
class ProjectDataController;

/**
    One tab of the history pop-up: a list of project states, newest at the
    top (row r shows entry n - 1 - r of the page's n entries, which the
    subclass lists oldest first).

    The page never keeps a pointer to an entry: the controller's lists can
    change while the pop-up is open (a command that records an edit, a
    snapshot stored by a closing pop-up), and a pointer into them would then
    dangle. Rows are mapped to entries again each time they are painted or
    clicked; refresh() brings the row count up to date.

    Neither the page nor its list takes the keyboard focus: the arrow keys
    reach the pop-up, which steps the current page. Message thread only.
*/
class HistoryPageBase : public juce::Component
{
public:
    /** The controller is not owned and may be null (then the page is empty
        and restores nothing). */
    explicit HistoryPageBase (ProjectDataController* controller);
    ~HistoryPageBase() override;

    //==============================================================================
    /** Moves the selection one row down (forward, towards older entries) or
        up, clamped to the list, and restores the entry there. A page without
        a selection starts from the top row. Nothing happens on an empty page. */
    virtual void stepSelection (bool forward) = 0;

    /** The number of entries listed now. */
    virtual int getNumItems() const = 0;

    /** Entry `index` in the page's order (oldest first), or null outside the
        list. Valid only until the controller's lists change: use it at once. */
    virtual const HistoryAction* getItem (int index) const = 0;

    /** The position of an entry in the page's order, or -1. */
    virtual int indexOfItem (const HistoryAction* entry) const;

    //==============================================================================
    /** Re-reads the rows and selects the controller's current entry. */
    void refresh();

    /** Selects the row of an entry (scrolling to it) without restoring it;
        clears the selection for null or an entry not listed here. */
    void selectItem (const HistoryAction* entry);

    /** The entry index one step from the selection (see stepSelection), or
        -1 for an empty page. */
    int itemIndexForStep (bool forward) const;

    /** Entry index of a row, and back; the top row is the newest entry. */
    int itemIndexForRow (int row) const   { return getNumItems() - 1 - row; }

    juce::ListBox& getListBox() noexcept  { return listBox; }

    //==============================================================================
    /** Paints one row: the accent fill when selected, then, for an entry, the
        status disc and dated text (dated) or the plain text. A selected row
        with a disc keeps the panel's colour under it (discGutterWidth), so
        that a disc of the accent's own blue is seen. */
    static void paintRow (juce::Graphics& g, const HistoryAction* entry, const PackageCatalogue* assets,
                          int width, int height, bool selected, bool dated);

    static constexpr int rowHeight = 33;

    /** The width at the left of a row with a status disc that keeps the
        panel's colour when the row is selected. */
    static constexpr int discGutterWidth = 33;

    void paint (juce::Graphics&) override {}
    void resized() override;

protected:
    //==============================================================================
    /** Asks for the keyboard focus, which passes on to the pop-up (the page
        and its list take none); nothing while the page is off screen. */
    void takeFocus();

    juce::ListBox listBox;
    ProjectDataController* const controller;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPageBase)
};
