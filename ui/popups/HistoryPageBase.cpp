/*
 * Holds what the history tabs share: the list box, the mapping between rows and entries,
 * selection, stepping and row painting. Subclasses supply the entries through getNumItems() and
 * getItem(), and attach the list's model. refresh() passes the controller's current entry to
 * selectItem(), which turns it into an index and then a row. Selecting only moves the highlight;
 * restoring is left to the subclass.
 */
#include "HistoryPageBase.h"

#include "model/catalogue/PackageCatalogue.h"
#include "model/project/ProjectDataController.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

HistoryPageBase::HistoryPageBase (ProjectDataController* controllerToUse)
    : controller (controllerToUse)
{
    setWantsKeyboardFocus (false);
    listBox.setWantsKeyboardFocus (false);
    listBox.setRowHeight (rowHeight);
    // Clear colours let the surface behind the list show through.
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (listBox);
}

HistoryPageBase::~HistoryPageBase() = default;

int HistoryPageBase::indexOfItem (const HistoryAction* entry) const
{
    if (entry == nullptr)
        return -1;

    // Asks getItem() afresh at each step; a subclass whose lookup is costly can override this with
    // a single pass.
    for (int i = 0; i < getNumItems(); ++i)
        if (getItem (i) == entry)
            return i;

    return -1;
}

void HistoryPageBase::refresh()
{
    // Must come before the selection: the list box ignores rows beyond the count it last read.
    listBox.updateContent();
    selectItem (controller != nullptr ? controller->getCurrent() : nullptr);
    repaint();
}

void HistoryPageBase::selectItem (const HistoryAction* entry)
{
    const auto index = indexOfItem (entry);

    if (index >= 0)
        listBox.selectRow (itemIndexForRow (index));
    else
        listBox.deselectAllRows();

    // The selected row number may be unchanged while the entries behind the rows differ.
    listBox.repaint();
}

int HistoryPageBase::itemIndexForStep (bool forward) const
{
    const auto n = getNumItems();

    if (n <= 0)
        return -1;

    // No selection reads as row -1: forward gives 0, and back gives -2, clamped to 0. At either
    // end the same row comes back, so a step there chooses its entry again.
    const auto row = juce::jlimit (0, n - 1, listBox.getSelectedRow() + (forward ? 1 : -1));
    return itemIndexForRow (row);
}

void HistoryPageBase::paintRow (juce::Graphics& g, const HistoryAction* entry, const PackageCatalogue* assets,
                                int width, int height, bool selected, bool dated)
{
    if (selected)
        g.fillAll (FixedColours::accent);

    // A row without an entry keeps its selection fill but gets no text.
    if (entry == nullptr)
        return;

    int textX = 8;

    if (dated)
    {
        // At row height 33 the disc spans y 6 to 27 and x 8 to 29, inside the 33-px gutter; the
        // text then starts at 37.
        const juce::Rectangle<float> disc (8.0f, (float) height * 0.5f - 10.5f, 21.0f, 21.0f);

        // The disc keeps a gutter of the panel's colour on a selected row
        // too: the blue status is the selection's own accent, and on it the
        // disc would read as an empty ring.
        if (selected)
        {
            g.setColour (Palette::panel);
            g.fillRect (0, 0, discGutterWidth, height);
        }

        g.setColour (entry->getColour());
        g.fillEllipse (disc);
        g.setColour (Palette::text);
        g.drawEllipse (disc, 1.0f);
        textX = 37;
    }

    // Rows are painted without a catalogue in tests and before the assets
    // are read; package names then read as empty.
    static const PackageCatalogue noCatalogue;

    g.setColour (Palette::text);
    g.setFont (getAppFont (6));
    g.drawText (entry->getDescription (assets != nullptr ? *assets : noCatalogue, dated),
                textX, 0, width - textX, height, juce::Justification::centredLeft, true);
}

void HistoryPageBase::takeFocus()
{
    // A component that is not showing cannot take the focus, and JUCE asserts on the attempt.
    if (isShowing())
        grabKeyboardFocus();
}

void HistoryPageBase::resized()
{
    listBox.setBounds (getLocalBounds());
}
