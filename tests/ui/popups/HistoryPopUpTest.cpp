/*
 * Exercises the history pop-up against a real controller: what its two lists show, which tab it
 * opens on, and how clicks and arrow keys restore entries. Rows run from newest to oldest while
 * the controller stores entries from oldest to newest, so the helpers go through the page's own
 * row-to-item mapping. A restore changes the controller's current entry and then shows up in the
 * restores counter through onProjectRestored. The last tests cover an empty list, a null
 * controller, lists that change while open, and the width of the tabs.
 */
#include "ui/popups/HistoryPopUp.h"

#include "support/AppLook.h"
#include "support/Gallery.h"
#include "support/HistoryFixtures.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest builds a new fixture for each test, so each one starts from the same three edits and
// one snapshot in its own controller. The controller belongs to the HistoryFixture base and
// outlives the pop-ups that the tests hold as locals.
struct HistoryPopUpTest : public ::testing::Test, public HistoryFixture
{
    HistoryPopUpTest()
    {
        recordThreeEditsAndASnapshot();
    }

    /** A pop-up at the editor's size that counts its restores. */
    std::unique_ptr<HistoryPopUp> makePopUp()
    {
        auto popUp = std::make_unique<HistoryPopUp> (&controller);
        // The callback captures the fixture, so the pop-up must not outlive the test that made it.
        popUp->onProjectRestored = [this] { ++restores; };
        popUp->setSize (300, 450);
        return popUp;
    }

    static void click (HistoryPageBase& page, int row)
    {
        // The click goes straight to the list's model with the row given explicitly; the mouse
        // position does not choose the row.
        page.getListBox().getModel()->listBoxItemClicked (row, mouseEventAt (page, { 10.0f, 10.0f }));
    }

    /** The entries of a page from the top row down. */
    static std::vector<const HistoryAction*> rows (const HistoryPageBase& page)
    {
        // The entries are raw pointers owned by the controller, so comparing them checks identity
        // and not just equal content.
        std::vector<const HistoryAction*> entries;

        for (int row = 0; row < page.getNumItems(); ++row)
            entries.push_back (page.getItem (page.itemIndexForRow (row)));

        return entries;
    }

    /** The rows the list box itself holds (it counts them only when told to
        update). */
    static int listedRows (HistoryPageBase& page)
    {
        // The list's content is as tall as its rows together, so dividing by the row height gives
        // the count from its last update. This can lag behind getNumItems().
        return page.getListBox().getViewport()->getViewedComponent()->getHeight() / HistoryPageBase::rowHeight;
    }

    /** Paints one row of a page's list, 300 x 33. */
    static juce::Image paintRow (HistoryPageBase& page, int row, bool selected = false)
    {
        // The image starts out cleared, so pixels the row does not paint keep an alpha of 0.
        juce::Image image (juce::Image::ARGB, 300, HistoryPageBase::rowHeight, true);
        juce::Graphics g (image);
        page.getListBox().getModel()->paintListBoxItem (row, g, 300, HistoryPageBase::rowHeight, selected);
        return image;
    }

    // Indices count from the oldest entry, the reverse of the rows. The pointer leads into the
    // controller's storage and may dangle once an entry is added, so fetch it again after a
    // change.
    const HistoryAction* entry (int i) const   { return &controller.getHistory()[(size_t) i]; }
    const HistoryAction* snap() const          { return &controller.getSnapshots()[0]; }

    int restores = 0;
};
} // namespace

TEST_F (HistoryPopUpTest, ListsShowTheNewestEntryOnTop)
{
    const ScopedAppLook appLook;
    auto popUp = makePopUp();

    // The snapshot was taken between the second and third edits, so it sits in row 1 and shifts
    // the older edits down to rows 2 and 3.
    EXPECT_EQ (rows (popUp->actionsPage), (std::vector<const HistoryAction*> { entry (2), snap(), entry (1), entry (0) }));
    EXPECT_EQ (rows (popUp->snapshotsPage), (std::vector<const HistoryAction*> { snap() }));
    EXPECT_EQ (listedRows (popUp->actionsPage), 4);
    EXPECT_EQ (listedRows (popUp->snapshotsPage), 1);

    // The current entry (the newest edit) opens the History tab with its row
    // selected; the snapshot is not current, so its tab selects nothing.
    EXPECT_EQ (popUp->tabs.getCurrentTabIndex(), HistoryPopUp::historyTabIndex);
    EXPECT_EQ (popUp->actionsPage.getListBox().getSelectedRow(), 0);
    EXPECT_EQ (popUp->snapshotsPage.getListBox().getSelectedRow(), -1);

    // The header above, the tabs filling the rest: the last row can be
    // scrolled fully into view.
    EXPECT_EQ (popUp->headerLabel.getBounds(), juce::Rectangle<int> (0, 0, 300, 50));
    EXPECT_EQ (popUp->tabs.getBounds(), juce::Rectangle<int> (0, 50, 300, 400));
    // Bounds are relative to the parent: the page ends at 400, the full height of the tabs, so
    // nothing is cut off at the bottom.
    EXPECT_EQ (popUp->actionsPage.getBounds().getBottom(), 400);

    gallery::saveComponent ("HistoryPopUp-history-tab", *popUp);
    // The tab is switched between the two saves, so each image shows a different list.
    popUp->showSnapshotsTab();
    gallery::saveComponent ("HistoryPopUp-snapshots-tab", *popUp);
}

TEST_F (HistoryPopUpTest, SnapshotRowsCarryTheirDiscOnlyWhereDated)
{
    auto popUp = makePopUp();
    // y = 16 is the middle of a 33 px row.
    const auto discCentre = juce::Point<int> (18, 16);
    const auto blue = juce::Colour (0xff3339ec);

    const struct
    {
        HistoryPageBase* page;
        int row;
        bool disc;
    } cases[] = {
        { &popUp->actionsPage, 0, false },  // an edit: plain text from x 8
        { &popUp->actionsPage, 1, true },   // the snapshot in the History tab
        { &popUp->actionsPage, 3, false },
        { &popUp->snapshotsPage, 0, true }, // every row of the Snapshots tab
        { &popUp->snapshotsPage, 1, false }, // past the entries: nothing at all
    };

    for (const auto& c : cases)
    {
        // The case is named by comparing page pointers, since the table has no text of its own.
        SCOPED_TRACE (juce::String (c.page == &popUp->actionsPage ? "History row " : "Snapshots row ") + juce::String (c.row));
        const auto image = paintRow (*c.page, c.row);
        EXPECT_EQ (image.getPixelAt (discCentre.x, discCentre.y) == blue, c.disc);
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0); // unselected rows have no background
    }

    const auto selected = paintRow (popUp->actionsPage, 0, true);
    // The selection has the same blue as the disc and reaches the edges of the row, which is why
    // the disc cases above paint their rows unselected.
    EXPECT_EQ (selected.getPixelAt (2, 2), juce::Colour (0xff3339ec));
    EXPECT_EQ (selected.getPixelAt (290, 30), juce::Colour (0xff3339ec));
}

TEST_F (HistoryPopUpTest, OpensOnTheSnapshotsTabWhenASnapshotIsCurrent)
{
    // The snapshot has to be current before the pop-up is made, because the opening tab is what is
    // being tested.
    ASSERT_TRUE (controller.applyAction (snap()));
    auto popUp = makePopUp();

    EXPECT_EQ (popUp->tabs.getCurrentTabIndex(), HistoryPopUp::snapshotsTabIndex);
    EXPECT_EQ (popUp->snapshotsPage.getListBox().getSelectedRow(), 0);
    // The History tab selects the same snapshot, which is its second row from the top.
    EXPECT_EQ (popUp->actionsPage.getListBox().getSelectedRow(), 1);
}

TEST_F (HistoryPopUpTest, RestoringSetsTheDirtyFlagOnlyFromTheSnapshotsTab)
{
    // The cases name a tab and not a page, because each pass makes its own pop-up and the pages do
    // not exist yet when the table is built.
    enum Tab { snapshotsTab, historyTab };

    const struct
    {
        const char* what;
        Tab tab;
        int row;
        bool dirtyBefore;
        bool dirtyAfter;
        // For an edit this is one past its index: row 2 is entry (1), giving 2, and row 3 is entry
        // (0), giving 1. For the snapshot it is 3, the number of edits.
        int historyIndex;
        bool snapshotCurrent;
    } cases[] = {
        { "an edit, clean", historyTab, 2, false, false, 2, false },
        { "an edit, changed", historyTab, 3, true, true, 1, false },
        { "the snapshot from the History tab", historyTab, 1, false, false, 3, true },
        { "the snapshot from the Snapshots tab", snapshotsTab, 0, false, true, 3, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the newest edit. The flag is set afterwards, so it holds the
        // case's value whatever the restore did to it.
        ASSERT_TRUE (controller.applyAction (entry (2)));
        controller.setDirty (c.dirtyBefore);
        restores = 0;

        auto popUp = makePopUp();
        // The two pages are different types, so both branches are cast to the shared base to give
        // the conditional one type.
        HistoryPageBase& page = c.tab == historyTab ? (HistoryPageBase&) popUp->actionsPage
                                                    : (HistoryPageBase&) popUp->snapshotsPage;
        // Looked up before the click, so the expected entry does not depend on what the restore
        // changes.
        const auto* expected = page.getItem (page.itemIndexForRow (c.row));
        click (page, c.row);

        EXPECT_EQ (restores, 1);
        EXPECT_EQ (controller.getCurrent(), expected);
        EXPECT_EQ (controller.isDirty(), c.dirtyAfter);
        EXPECT_EQ (controller.getHistoryIndex(), c.historyIndex);
        EXPECT_EQ (controller.isCurrentSnapshot(), c.snapshotCurrent);
        // Restoring moves the current position and neither adds nor drops entries, so newer edits
        // can still be reached.
        EXPECT_EQ (controller.getHistory().size(), 3u);
        EXPECT_EQ (controller.getSnapshots().size(), 1u);
    }
}

TEST_F (HistoryPopUpTest, UpAndDownStepAndRestoreWithinTheList)
{
    auto popUp = makePopUp();
    auto& list = popUp->actionsPage.getListBox();
    const auto up = juce::KeyPress (juce::KeyPress::upKey);
    const auto down = juce::KeyPress (juce::KeyPress::downKey);

    // A step starts from the selected row, not from the controller's current entry. With row 2
    // selected, down selects row 3 and restores the oldest edit. At either end the row stays and
    // is restored once more.
    const struct
    {
        int selectedBefore; // -1: none
        juce::KeyPress key;
        int selectedAfter;
        int restored; // entry of the row restored, counted from the top
    } cases[] = {
        { -1, down, 0, 0 }, // no selection: the top row, either way
        { -1, up, 0, 0 },
        { 0, down, 1, 1 },
        { 2, down, 3, 3 },
        { 3, down, 3, 3 }, // clamped at the bottom: the oldest again
        { 0, up, 0, 0 },   // clamped at the top: the newest again
        { 3, up, 2, 2 },
    };

    // Taken once for all cases: restoring leaves the stored entries in place, so the pointers stay
    // valid.
    const auto top = rows (popUp->actionsPage);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selectedBefore) + (c.key == up ? " up" : " down"));
        // The cases share one pop-up, so each sets its own selection first. The counter is cleared
        // after that, so it covers the key press alone.
        c.selectedBefore < 0 ? list.deselectAllRows() : list.selectRow (c.selectedBefore);
        restores = 0;

        EXPECT_TRUE (popUp->keyPressed (c.key));
        EXPECT_EQ (list.getSelectedRow(), c.selectedAfter);
        EXPECT_EQ (controller.getCurrent(), top[(size_t) c.restored]);
        // Exactly one restore per key, also when the step is clamped.
        EXPECT_EQ (restores, 1);
    }
}

TEST_F (HistoryPopUpTest, KeysThatCloseAndKeysPassedOn)
{
    auto popUp = makePopUp();

    // Not inside a call-out box, closing does nothing; the keys are used.
    for (const auto& key : { juce::KeyPress ('s'), juce::KeyPress ('S'), juce::KeyPress (juce::KeyPress::returnKey) })
        EXPECT_TRUE (popUp->keyPressed (key)) << key.getTextDescription();

    // With shift or ctrl held, s no longer closes the pop-up; these keys return false and are left
    // to others.
    for (const auto& key : { juce::KeyPress ('s', juce::ModifierKeys::shiftModifier, 'S'),
                             juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress ('r'),
                             juce::KeyPress (juce::KeyPress::escapeKey) })
        EXPECT_FALSE (popUp->keyPressed (key)) << key.getTextDescription();

    // No key in either group may restore anything, whether it was used or passed on.
    EXPECT_EQ (restores, 0);
}

TEST_F (HistoryPopUpTest, AnEmptySnapshotListHasNoRowsAndIgnoresSteps)
{
    // A second, separate fixture holding one edit and no snapshot; the recorded controller of this
    // test is not used.
    HistoryFixture empty;
    empty.record (HistoryActionType::NewProject);
    HistoryPopUp popUp (&empty.controller);
    popUp.setSize (300, 450);
    int restored = 0;
    popUp.onProjectRestored = [&] { ++restored; };
    popUp.showSnapshotsTab();

    EXPECT_EQ (popUp.snapshotsPage.getNumItems(), 0);
    // -1 stands for no item to step to, which the key handler has to check before it restores.
    EXPECT_EQ (popUp.snapshotsPage.itemIndexForStep (true), -1);
    // The arrow keys count as used even though there is nothing to restore.
    EXPECT_TRUE (popUp.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (popUp.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (restored, 0);
    // A restore from the Snapshots tab would have set the dirty flag, so a clean one is further
    // proof that nothing ran.
    EXPECT_FALSE (empty.controller.isDirty());
}

TEST (HistoryPopUpNoController, ShowsNothingAndRestoresNothing)
{
    // Without a controller both pages report no items, and each path that could restore has to
    // cope with the null pointer.
    HistoryPopUp popUp (nullptr);
    popUp.setSize (300, 450);
    int restored = 0;
    popUp.onProjectRestored = [&] { ++restored; };

    EXPECT_EQ (popUp.actionsPage.getNumItems(), 0);
    EXPECT_EQ (popUp.snapshotsPage.getNumItems(), 0);
    // The pages' handlers are called directly, since an empty list has no row to click.
    popUp.actionsPage.onActionChosen (nullptr);
    popUp.snapshotsPage.onSnapshotChosen (0);
    EXPECT_TRUE (popUp.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (restored, 0);
}

TEST_F (HistoryPopUpTest, ListsChangedWhileOpenAreListedAgain)
{
    auto popUp = makePopUp();
    auto& list = popUp->actionsPage.getListBox();

    // Enough new entries to move the history's storage, and a snapshot (as
    // a snapshot pop-up closing just after this one opened would store).
    for (int i = 0; i < 40; ++i)
        controller.addAction (HistoryActionType::MoveSection);

    // Stored last, so it becomes the newest and current entry and belongs in row 0 of both lists.
    controller.takeSnapshot ("Late", juce::Colour (0xffd6bb24));

    // Painting in between reads only entries that exist now.
    for (int row = 0; row < listedRows (popUp->actionsPage); ++row)
        paintRow (popUp->actionsPage, row, true);

    gallery::saveComponent ("HistoryPopUp-while-changing", *popUp);

    // The lists catch up from the message loop, not inside the calls above, so the loop must run
    // before the new counts are checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    // 3 edits + 1 snapshot + 40 edits + 1 snapshot = 45 rows.
    EXPECT_EQ (listedRows (popUp->actionsPage), 45);
    EXPECT_EQ (listedRows (popUp->snapshotsPage), 2);

    // The new snapshot is current: both tabs select it.
    EXPECT_EQ (list.getSelectedRow(), 0);
    EXPECT_EQ (popUp->snapshotsPage.getListBox().getSelectedRow(), 0);
    // Row 44 is the last of the 45 and maps to the oldest entry, which shows that clicks use the
    // new rows too.
    click (popUp->actionsPage, 44);
    EXPECT_EQ (controller.getCurrent(), entry (0));
}

TEST (HistoryTabbedComponent, TabsShareTheBarEqually)
{
    // Leftover pixels go to the first tabs, one each: 10 over 3 tabs is 3 with 1 left, giving 4,
    // 3, 3. The widths then add up to the total, and no tabs gives an empty list instead of a
    // division by zero.
    const struct
    {
        int total, tabs;
        std::vector<int> widths;
    } cases[] = {
        { 451, 2, { 226, 225 } }, { 450, 2, { 225, 225 } }, { 10, 3, { 4, 3, 3 } }, { 5, 0, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (HistoryTabbedComponent::equalTabWidths (c.total, c.tabs), c.widths) << c.total << " / " << c.tabs;

    HistoryTabbedComponent tabs;
    // An outline would inset the pages and change the bounds checked below.
    tabs.setOutline (0);
    juce::Component a, b;
    // The final false leaves ownership with the test: a and b live on the stack and must not be
    // deleted by the tabs.
    tabs.addTab ("Snapshots", juce::Colours::black, &a, false);
    tabs.addTab ("History", juce::Colours::black, &b, false);
    tabs.setBounds (0, 0, 451, 300);
    tabs.setCurrentTabIndex (1);

    auto& bar = tabs.getTabbedButtonBar();
    EXPECT_EQ (bar.getHeight(), 30);
    EXPECT_EQ (bar.getTabButton (0)->getBounds(), juce::Rectangle<int> (0, 0, 226, 30));
    // The second tab starts where the first ends: 226 + 225 = 451.
    EXPECT_EQ (bar.getTabButton (1)->getBounds(), juce::Rectangle<int> (226, 0, 225, 30));
    EXPECT_FALSE (bar.getTabButton (0)->getWantsKeyboardFocus());
    // The page of the current tab gets what the bar leaves: 300 - 30 = 270.
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 30, 451, 270));
}
