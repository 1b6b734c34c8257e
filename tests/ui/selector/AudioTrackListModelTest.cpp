/*
 * Checks AudioTrackListModel against a real juce::ListBox, which asks the model for row
 * components. The model maps a row number to a package in the shared rows vector and gives the
 * component the chosen, previewing and current states that belong to that package. Some tests look
 * at rows the list has created, others call the model directly and compare what the recording
 * delegate received.
 */
#include "ui/selector/AudioTrackListModel.h"

#include "support/SelectorFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
/** A list of 88-px rows tall enough for eight rows, served by the model. */
struct ListFixture : ::testing::Test
{
    // The model receives the address of rows, which a later test refills before calling
    // updateContent again. Five packages in 8 * 88 = 704 px of height leave three of the eight
    // slots empty.
    ListFixture()
    {
        for (auto& p : catalogue.packages)
            all.push_back (&p);

        rows.assign (all.begin(), all.begin() + 5);
        model.setPackages (&rows);
        list.setRowHeight (88);
        list.setModel (&model);
        list.setVisible (true);
        list.setBounds (0, 0, 960, 8 * 88);
        list.updateContent();
    }

    // The model is declared after the list and so destroyed before it; detaching it first keeps
    // the list from holding a dangling pointer.
    ~ListFixture() override
    {
        list.setModel (nullptr);
    }

    // Gives null when the row has no component on screen or when the component is of another type.
    AudioTrackItem* rowComponent (int row)
    {
        return dynamic_cast<AudioTrackItem*> (list.getComponentForRowNumber (row));
    }

    SelectorCatalogue catalogue;
    std::vector<Package*> all, rows;
    RecordingItemDelegate delegate;
    juce::ListBox list;
    AudioTrackListModel model{ &delegate, &catalogue.package ("Rockabilly Nights"), &list };
};
} // namespace

TEST_F (ListFixture, OneRowPerPackageAndEmptySlotsPastTheEnd)
{
    EXPECT_EQ (model.getNumRows(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        auto* item = rowComponent (i);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getPackage(), rows[static_cast<size_t> (i)]);
        // Row 1 holds the package that the model was constructed with as its chosen one.
        EXPECT_EQ (item->isChosen(), i == 1);
    }

    // The slots after the last package hold rows with nothing set on them.
    for (int i = 5; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto* item = rowComponent (i);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getPackage(), nullptr);
        EXPECT_FALSE (item->isChosen() || item->isPlaying() || item->isHighlighted());
    }

    // A recycled row past the end keeps what it showed and gets no states.
    auto* recycled = new AudioTrackItem (&delegate);
    recycled->setPackage (all[7]);
    // Row 5 is the first past the five packages. The same pointer comes back, so the test still
    // owns the component and deletes it.
    EXPECT_EQ (model.refreshComponentForRow (5, false, recycled), recycled);
    EXPECT_EQ (recycled->getPackage(), all[7]);
    delete recycled;

    AudioTrackListModel empty (&delegate, nullptr, nullptr);
    EXPECT_EQ (empty.getNumRows(), 0);
    EXPECT_EQ (empty.getPackage (0), nullptr);
}

TEST_F (ListFixture, ARefreshGivesEachRowTheStatesOfItsPackage)
{
    model.setPreviewing (rows[3]);
    model.setCurrent (rows[2]);
    delegate.calls.clear();

    // Given no existing component, the model creates one that belongs to the caller, which in
    // normal use is the list box.
    std::unique_ptr<juce::Component> component (model.refreshComponentForRow (3, false, nullptr));
    auto* playing = dynamic_cast<AudioTrackItem*> (component.get());
    ASSERT_NE (playing, nullptr);
    EXPECT_TRUE (playing->isPlaying());
    EXPECT_FALSE (playing->isHighlighted());
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "started" }));
    EXPECT_EQ (delegate.startedRows.back(), playing);

    // The same component reused for the current package.
    delegate.calls.clear();
    // The model has to return the component it was given, which the unique_ptr still owns. Reuse
    // must also clear old states: the component was playing for row 3 and is not for row 2.
    EXPECT_EQ (model.refreshComponentForRow (2, false, playing), playing);
    EXPECT_EQ (playing->getPackage(), rows[2]);
    EXPECT_FALSE (playing->isPlaying());
    EXPECT_TRUE (playing->isHighlighted());
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "selected" }));

    delegate.calls.clear();
    EXPECT_EQ (model.refreshComponentForRow (1, false, playing), playing);
    EXPECT_TRUE (playing->isChosen());
    EXPECT_FALSE (playing->isHighlighted());
    EXPECT_TRUE (delegate.calls.empty());
}

TEST_F (ListFixture, SelectionHighlightsTheRowOnScreenOnly)
{
    delegate.calls.clear();
    // Outside 0 to 4 there is no package to select; JUCE passes -1 when nothing is selected any
    // more.
    model.selectedRowsChanged (-1);
    model.selectedRowsChanged (5);
    EXPECT_TRUE (delegate.calls.empty());

    model.selectedRowsChanged (2);
    EXPECT_TRUE (rowComponent (2)->isHighlighted());
    EXPECT_EQ (delegate.selectedRows, (std::vector<AudioTrackItem*>{ rowComponent (2) }));

    // Twelve rows in a list showing two: row 10 has no component.
    rows = all;
    list.setBounds (0, 0, 960, 2 * 88);
    list.updateContent();
    // Makes sure that row 10 really is off screen, so that the silence checked below comes from
    // the absent component.
    ASSERT_EQ (list.getComponentForRowNumber (10), nullptr);
    delegate.calls.clear();
    model.selectedRowsChanged (10);
    EXPECT_TRUE (delegate.calls.empty());
}

TEST_F (ListFixture, PaintsTheSlotsInThePanelColour)
{
    juce::Image image (juce::Image::ARGB, 100, 88, true);

    for (int row : { 0, 6 })
    {
        SCOPED_TRACE (row);
        // Wiped between rows so that the first fill cannot pass for the second. Row 0 has a
        // package and row 6 has none, and both are painted as selected, yet the colour stays the
        // same.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        model.paintListBoxItem (row, g, 100, 88, true);
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff161827));
        EXPECT_EQ (image.getPixelAt (50, 44), juce::Colour (0xff161827));
    }
}
