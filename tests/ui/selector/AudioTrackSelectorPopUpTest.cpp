/*
 * Drives the selector pop-up directly, without a call-out box or keyboard focus: keys go to
 * keyPressed(), chip clicks to chipClicked() and row clicks to rowClickedAt(). Search text, chip
 * selections and the catalogue together decide the filtered packages, which the tests read back as
 * names, result text and row count. The fixture owns the catalogue, account and optional kernel,
 * so these outlive a pop-up and can be changed before the next open(). Search changes and
 * triggered button clicks arrive through the message loop, so it has to run before their effects
 * are checked. A last test builds its own catalogue and saves pictures of the selector.
 */
#include "ui/selector/AudioTrackSelectorPopUp.h"

#include "support/AssetTestSupport.h"
#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/SelectorFixtures.h"
#include "ui/look/CustomLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Names = std::vector<std::string>;
using Rect = juce::Rectangle<int>;

const juce::KeyPress up (juce::KeyPress::upKey);
const juce::KeyPress down (juce::KeyPress::downKey);
const juce::KeyPress returnKey (juce::KeyPress::returnKey);
const juce::KeyPress space (juce::KeyPress::spaceKey, 0, ' ');
const juce::KeyPress ctrlK ('k', juce::ModifierKeys::ctrlModifier, 0);

// Keeps the order of the packages, so comparing the result also checks the order of the list.
Names namesOf (const std::vector<Package*>& packages)
{
    Names names;

    for (const auto* p : packages)
        names.push_back (p->name);

    return names;
}

/** The selector on the in-memory catalogue, on the application's look, with
    its two callbacks recorded. The selector listens to the desktop's mouse,
    so these tests get a display of their own. */
struct AudioTrackSelectorPopUpDisplay : ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "no display";

        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }

    // Also runs after SetUp() has skipped, when the pointers are still null and the resets do
    // nothing. The watcher goes before the pop-up whose search box it watches, and the pop-up goes
    // before the default look is taken away.
    void TearDown() override
    {
        searchWatcher.reset();
        popUp.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Builds a new pop-up from the present state of the catalogue, account and kernel, so a test
    // changes those first and then opens. A second call destroys the previous pop-up: references
    // and pointers into it, including its chips and rows, must not be used afterwards. The
    // recorded names are kept from one opening to the next.
    AudioTrackSelectorPopUp& open (bool superUser = false)
    {
        user.isSuperUser = superUser;
        // The old watcher has to go while the search box it was given still exists; the assignment
        // below destroys that box.
        searchWatcher.reset();
        popUp = std::make_unique<AudioTrackSelectorPopUp> (kernel.get(), &catalogue.assets, &user);
        // A null package is recorded as "(null)", so an unwanted call shows up as an extra entry
        // instead of crashing the test.
        popUp->onChoose = [this] (Package* p)
        { chosen.push_back (p != nullptr ? p->name : "(null)"); };
        popUp->onPreview = [this] (Package* p)
        { previewed.push_back (p != nullptr ? p->name : "(null)"); };
        popUp->setVisible (true);
        searchWatcher = std::make_unique<TextChangeWatcher> (popUp->getSearchBox());
        return *popUp;
    }

    // Looks the chip up by its plain name, not by its text, which gains a count such as "Genre
    // (1)" once something is selected. An unknown name throws, which ends the test with a failure.
    AudioTrackTagButton& chip (const juce::String& name)
    {
        for (auto& c : popUp->getChips())
            if (c->getChipName() == name)
                return *c;

        throw std::out_of_range ("no such chip");
    }

    /** Opens the chip's drop-down and ticks exactly these options. */
    void tick (const juce::String& chipName, const juce::StringArray& values)
    {
        auto& c = chip (chipName);

        // A click on the chip whose drop-down is already open would close it, so the click is left
        // out in that case. The drop-down shares its chip's left edge, and the chips stand side by
        // side, so comparing x tells whose drop-down it is.
        if (! popUp->getDropDown().isVisible() || popUp->getDropDown().getBounds().getX() != c.getX())
            popUp->chipClicked (&c);

        popUp->getDropDown().setSelected (values);
    }

    /** Types into the search box; the box reports the change on the next
        turn of the message loop. */
    void search (const juce::String& text)
    {
        popUp->getSearchBox().setText (text, true);
        // A failed wait marks the test as failed but returns from this helper only; the calling
        // test carries on.
        ASSERT_TRUE (searchWatcher->waitForCurrentText());
    }

    juce::String results() const
    {
        return popUp->getResultsLabel().getText();
    }

    // The list box has components just for the rows around its visible area, so the result is null
    // for a row that is far off screen. A row past the end of a filtered list can still have a
    // component.
    AudioTrackItem* row (int index)
    {
        return dynamic_cast<AudioTrackItem*> (popUp->getPackageList().getComponentForRowNumber (index));
    }

    CustomLookAndFeel look;
    SelectorCatalogue catalogue;
    UserAccount user;
    // Empty unless a test creates it. It is declared before the pop-up, which holds a plain
    // pointer to it, so it is also destroyed after it.
    std::unique_ptr<AudioKernel> kernel;
    std::unique_ptr<AudioTrackSelectorPopUp> popUp;
    std::unique_ptr<TextChangeWatcher> searchWatcher;
    Names chosen, previewed;
};
} // namespace

TEST_F (AudioTrackSelectorPopUpDisplay, LaysOutAt960By800)
{
    auto& selector = open();
    ASSERT_EQ (selector.getBounds(), Rect (0, 0, 960, 800));

    // The chip row is centred: five chips of 120 with gaps of 8 take 632, which leaves (960 - 632)
    // / 2 = 164 on the left. Each chip starts 128 after the one before, so Mood is at 292 and
    // Extra at 164 + 4 * 128 = 676. The list fills the rest of the height: 201 + 599 = 800.
    const struct
    {
        const char* what;
        Rect actual, expected;
    } cases[] = {
        { "close button", selector.getCloseButton().getBounds(), { 904, 16, 40, 40 } },
        { "title", selector.getTitleLabel().getBounds(), { 0, 40, 960, 40 } },
        { "search box", selector.getSearchBox().getBounds(), { 240, 100, 480, 44 } },
        { "clear button", selector.getClearButton().getBounds(), { 680, 107, 30, 30 } },
        { "BPM chip", chip ("BPM").getBounds(), { 164, 156, 120, 33 } },
        { "Mood chip", chip ("Mood").getBounds(), { 292, 156, 120, 33 } },
        { "Extra chip", chip ("Extra").getBounds(), { 676, 156, 120, 33 } },
        { "results", selector.getResultsLabel().getBounds(), { 840, 156, 100, 44 } },
        { "list", selector.getPackageList().getBounds(), { 0, 201, 960, 599 } },
        { "credits", selector.getCreditsOverlay().getBounds(), { 0, 0, 960, 800 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.actual, c.expected);
    }

    EXPECT_EQ (selector.getTitleLabel().getText(), "Select a Vevir Azidavav");
    EXPECT_FALSE (selector.getCreditsOverlay().isVisible());
    EXPECT_FALSE (selector.getDropDown().isVisible());
    // The pop-up takes the keyboard focus and the list refuses it, so the arrow keys reach the
    // pop-up's own keyPressed() and not the list box's handling.
    EXPECT_TRUE (selector.getWantsKeyboardFocus());
    EXPECT_FALSE (selector.getPackageList().getWantsKeyboardFocus());
}

TEST_F (AudioTrackSelectorPopUpDisplay, OneChipPerCollectionInIdOrderWithSortedOptions)
{
    auto& selector = open();

    std::vector<juce::String> names;
    for (auto& c : selector.getChips())
        names.push_back (c->getChipName());

    // BPM comes first and is not one of the tag collections; it is there even when the catalogue
    // has none.
    EXPECT_EQ (names, (std::vector<juce::String>{ "BPM", "Mood", "Genre", "Instruments", "Extra" }));
    EXPECT_EQ (chip ("BPM").getOptions(), (juce::StringArray{ "Low (< 90)", "Mid (90 - 140)", "High (> 140)" }));
    EXPECT_EQ (chip ("Genre").getOptions(), (juce::StringArray{ "Ambient", "Hip Hop", "Pop Rock", "Rock" }));
    EXPECT_EQ (chip ("Mood").getFillColour(), juce::Colour (0xff4e2bde).darker (0.4f));
    EXPECT_EQ (chip ("Extra").getFillColour(), juce::Colour (0xff0c0d16)) << "a transparent collection";
    EXPECT_EQ (selector.getBrandChip(), nullptr);
    EXPECT_EQ (selector.getStatusChip(), nullptr);

    // Collections are titled (by their key when nameless), and equal ids keep
    // their keys' order.
    catalogue.collections["hip HOP"] = TagCollection{ 2, "", { "Rock" }, {} };
    // Chips are built when the pop-up is created, so the added collection needs a new opening.
    // From here on the earlier reference is dead.
    auto& again = open();
    names.clear();
    for (auto& c : again.getChips())
        names.push_back (c->getChipName());

    EXPECT_EQ (names, (std::vector<juce::String>{ "BPM", "Mood", "Genre", "Hip Hop", "Instruments", "Extra" }));
}

TEST_F (AudioTrackSelectorPopUpDisplay, SearchAndResultsText)
{
    auto& selector = open();
    EXPECT_EQ (results(), "12 Results");

    // The search trims spaces and ignores case. It does not look at tags here: "rock" finds one
    // package although four carry the Rock genre, and "piano" finds none although it is an
    // instrument option. The last row's names are taken while the table is built, before any
    // search, so they are the full list that an empty search must restore.
    const struct
    {
        const char* text;
        Names rows;
        const char* results;
    } cases[] = {
        { "  rock ", { "Rockabilly Nights" }, "1 Result" },
        { "NIGHT", { "Nightfall", "Rockabilly Nights" }, "2 Results" },
        { "piano", {}, "No Result" },
        { "", namesOf (selector.getFilteredPackages()), "12 Results" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        search (c.text);
        EXPECT_EQ (namesOf (selector.getFilteredPackages()), c.rows);
        EXPECT_EQ (results(), c.results);
        EXPECT_EQ (selector.getListModel().getNumRows(), static_cast<int> (c.rows.size()));
    }

    search ("calm");
    // The click is posted as a message, and the box then reports its own change through the loop
    // as well, so the loop runs for a moment before the checks.
    selector.getClearButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (selector.getSearchBox().getText(), "");
    EXPECT_EQ (results(), "12 Results");
}

TEST_F (AudioTrackSelectorPopUpDisplay, ChipsNarrowTheListAndOfferOnlyWhatTheOthersLeave)
{
    auto& selector = open();

    tick ("Genre", { "Rock" });
    EXPECT_EQ (namesOf (selector.getFilteredPackages()), (Names{ "Rockabilly Nights", "Stormfront", "Iron Bridge", "Open Road" }));
    EXPECT_EQ (chip ("Genre").getText(), "Genre (1)");
    EXPECT_TRUE (chip ("Genre").isActive());

    // Mood offers only the moods of the four that remain.
    selector.chipClicked (&chip ("Mood"));
    EXPECT_EQ (chip ("Mood").getAvailableOptions(), (juce::StringArray{ "Dark", "Upbeat" }));
    EXPECT_EQ (selector.getDropDown().getModel().getOptions(), (juce::StringArray{ "Dark", "Upbeat" }));
    // The drop-down lines up with its chip's left edge and starts 6 below it: 156 + 33 + 6 = 195.
    EXPECT_EQ (selector.getDropDown().getBounds(), Rect (292, 195, 250, 100));

    selector.getDropDown().setSelected ({ "Dark" });
    // Selections on different chips combine: of the four Rock packages, one is also Dark.
    EXPECT_EQ (namesOf (selector.getFilteredPackages()), Names{ "Stormfront" });
    EXPECT_EQ (results(), "1 Result");

    // BPM offers the bands of the packages the other chips keep.
    selector.chipClicked (selector.getBpmChip());
    EXPECT_EQ (selector.getBpmChip()->getAvailableOptions(), juce::StringArray{ "High (> 140)" });

    // Genre ignores its own selection: Dark packages are Ambient or Rock.
    selector.chipClicked (&chip ("Genre"));
    EXPECT_EQ (chip ("Genre").getAvailableOptions(), (juce::StringArray{ "Ambient", "Rock" }));
    EXPECT_EQ (selector.getDropDown().getSelected(), juce::StringArray{ "Rock" });

    // No package passes the other filters: every option is offered.
    search ("zzz");
    selector.chipClicked (&chip ("Instruments"));
    EXPECT_EQ (chip ("Instruments").getAvailableOptions(), (juce::StringArray{ "Guitar", "Piano" }));
}

TEST_F (AudioTrackSelectorPopUpDisplay, ASelectionNoLongerOfferedLeavesWhenItsChipOpens)
{
    auto& selector = open();
    tick ("Mood", { "Calm" });
    EXPECT_EQ (results(), "3 Results");

    search ("night");
    EXPECT_EQ (results(), "No Result");

    // Opening Mood again: only Dark is left to offer, so Calm goes.
    selector.chipClicked (&chip ("Mood"));
    // tick() left Mood's drop-down open, so the first click closes it and this one opens it.
    // Opening is what works out the options again, from the two packages that match "night".
    // Dropping Calm also filters the list again, which brings both of them back.
    selector.chipClicked (&chip ("Mood"));
    ASSERT_TRUE (selector.getDropDown().isVisible());
    EXPECT_EQ (selector.getDropDown().getModel().getOptions(), (juce::StringArray{ "Dark", "Upbeat" }));
    EXPECT_TRUE (chip ("Mood").getSelection().isEmpty());
    EXPECT_FALSE (chip ("Mood").isActive());
    EXPECT_EQ (chip ("Mood").getText(), "Mood");
    EXPECT_EQ (namesOf (selector.getFilteredPackages()), (Names{ "Nightfall", "Rockabilly Nights" }));
}

TEST_F (AudioTrackSelectorPopUpDisplay, TheDropDownFollowsClicksOnItsChipAndElsewhere)
{
    auto& selector = open();
    auto& mood = chip ("Mood");
    auto& dropDown = selector.getDropDown();

    selector.chipClicked (&mood);
    EXPECT_TRUE (dropDown.isVisible());
    selector.chipClicked (&mood);
    EXPECT_FALSE (dropDown.isVisible());
    selector.chipClicked (&mood);
    EXPECT_TRUE (dropDown.isVisible());

    // Hands the press to the selector in its own coordinates, without a real mouse. No chip
    // receives a click this way, so the test sees just what the selector does on a press.
    const auto pressAt = [&selector] (juce::Point<int> p)
    { selector.mouseDown (mouseEventOn (selector, p.toFloat())); };

    pressAt (dropDown.getBounds().getCentre());
    // A press on a chip must leave the drop-down alone, because the chip's click that follows
    // decides whether to close or move it. Closing it here would make a click on the open chip
    // open it again.
    pressAt (chip ("Genre").getBounds().getCentre());
    EXPECT_TRUE (dropDown.isVisible());
    pressAt ({ 480, 600 });
    EXPECT_FALSE (dropDown.isVisible()) << "a press on the list";

    // Clearing any chip shows the last opened chip's drop-down again.
    selector.chipClicked (&mood);
    selector.getDropDown().setSelected ({ "Calm" });
    // Mood's drop-down is open at another x, so tick() clicks Genre and makes it the last opened
    // chip.
    tick ("Genre", { "Ambient" });
    EXPECT_EQ (results(), "1 Result");
    pressAt ({ 480, 600 });
    chip ("Mood").clearSelection();
    EXPECT_TRUE (dropDown.isVisible());
    EXPECT_EQ (dropDown.getBounds().getX(), chip ("Genre").getX());
    // With Mood cleared, just the Ambient selection still filters.
    EXPECT_EQ (results(), "3 Results");
}

TEST_F (AudioTrackSelectorPopUpDisplay, BrandAndStatusChipsForASuperUserOnly)
{
    auto& plain = open (false);
    EXPECT_TRUE (plain.keyPressed (ctrlK)) << "consumed, though there is nothing to show";
    EXPECT_EQ (plain.getBrandChip(), nullptr);

    auto& selector = open (true);
    auto* brand = selector.getBrandChip();
    auto* status = selector.getStatusChip();
    ASSERT_NE (brand, nullptr);
    ASSERT_NE (status, nullptr);
    // The two chips exist from the start for a super user but stay hidden, and the row is laid out
    // as if they were not there.
    EXPECT_EQ (brand->getOptions(), (juce::StringArray{ "Orbis", "Tessaline" }));
    EXPECT_EQ (status->getOptions(), (juce::StringArray{ "Enabled", "Disabled" }));
    EXPECT_FALSE (brand->isVisible());
    EXPECT_FALSE (status->isVisible());
    EXPECT_EQ (chip ("BPM").getX(), 164);

    EXPECT_TRUE (selector.keyPressed (ctrlK));
    EXPECT_TRUE (brand->isVisible());
    EXPECT_TRUE (status->isVisible());
    // Brand and Status add 120 and 84 plus two gaps of 8 to the row: 632 + 220 = 852, and (960 -
    // 852) / 2 = 54. Status then ends at 822 + 84 = 906, which leaves the same 54 on the right.
    EXPECT_EQ (chip ("BPM").getX(), 54) << "the wider row is centred again";
    EXPECT_EQ (status->getBounds(), Rect (822, 156, 84, 33));

    selector.keyPressed (ctrlK);
    EXPECT_FALSE (brand->isVisible());
    EXPECT_EQ (chip ("BPM").getX(), 164);
}

TEST_F (AudioTrackSelectorPopUpDisplay, ASuperUsersBrandAndStatusChoicesLastIntoTheNextOpening)
{
    auto& first = open (true);
    first.keyPressed (ctrlK);
    tick ("Brand", { "Orbis" });
    tick ("Status", { "Disabled" });
    EXPECT_EQ (namesOf (first.getFilteredPackages()), Names{ "Glass Garden" });
    // The selections are written to the account as soon as they change, not when the pop-up
    // closes.
    EXPECT_EQ (user.brandFilter, juce::StringArray{ "Orbis" });
    EXPECT_EQ (user.statusFilter, juce::StringArray{ "Disabled" });

    // Cleared while another chip is open: the account forgets it too.
    first.chipClicked (first.getBpmChip());
    first.getStatusChip()->clearSelection();
    EXPECT_TRUE (user.statusFilter.isEmpty());

    // Destroys the first pop-up; the account is what carries the brand over. The status was
    // cleared, so Orbis alone filters the twelve packages down to six.
    auto& second = open (true);
    EXPECT_FALSE (second.getBrandChip()->isVisible()) << "hidden, yet filtering";
    EXPECT_EQ (second.getBrandChip()->getSelection(), juce::StringArray{ "Orbis" });
    EXPECT_TRUE (second.getBrandChip()->isActive());
    EXPECT_EQ (results(), "6 Results");

    second.keyPressed (ctrlK);
    second.chipClicked (second.getBrandChip());
    EXPECT_EQ (second.getDropDown().getSelected(), juce::StringArray{ "Orbis" });
    EXPECT_EQ (second.getDropDown().getModel().getOptions(), (juce::StringArray{ "Orbis", "Tessaline" }));
}

TEST_F (AudioTrackSelectorPopUpDisplay, UpAndDownMoveTheHighlightAndClearItPastEitherEnd)
{
    auto& selector = open();
    auto& list = selector.getPackageList();
    EXPECT_EQ (list.getSelectedRow (0), 0) << "the chosen package's row";
    EXPECT_EQ (selector.getListModel().getCurrent(), &catalogue.package ("Nightfall"));
    EXPECT_TRUE (row (0)->isHighlighted());

    EXPECT_TRUE (selector.keyPressed (down));
    EXPECT_EQ (list.getSelectedRow (0), 1);
    EXPECT_EQ (selector.getListModel().getCurrent(), &catalogue.package ("Rockabilly Nights"));
    EXPECT_TRUE (row (1)->isHighlighted());
    EXPECT_FALSE (row (0)->isHighlighted());

    // The first Up goes from row 1 back to row 0, and the second goes past the top and clears the
    // highlight. The model's current package is separate from the list's selection and stays.
    selector.keyPressed (up);
    selector.keyPressed (up);
    EXPECT_EQ (list.getNumSelectedRows(), 0);
    EXPECT_EQ (selector.getListModel().getCurrent(), &catalogue.package ("Nightfall")) << "stays the current one";

    // With no row highlighted, Down starts at the top again. The eleven presses that follow reach
    // row 11, the last of twelve, and one more clears the highlight.
    selector.keyPressed (down);
    EXPECT_EQ (list.getSelectedRow (0), 0);

    for (int i = 0; i < 11; ++i)
        selector.keyPressed (down);

    EXPECT_EQ (list.getSelectedRow (0), 11);
    EXPECT_EQ (selector.getListModel().getCurrent(), &catalogue.package ("Open Road"));
    selector.keyPressed (down);
    EXPECT_EQ (list.getNumSelectedRows(), 0);

    // An unused key is reported as not handled, so it can travel on to the parents and their key
    // listeners.
    EXPECT_FALSE (selector.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST_F (AudioTrackSelectorPopUpDisplay, ReturnChoosesAndSpacePreviewsTheHighlightedPackage)
{
    auto& selector = open();
    selector.keyPressed (down);

    EXPECT_TRUE (selector.keyPressed (space));
    EXPECT_EQ (previewed, Names{ "Rockabilly Nights" });
    EXPECT_TRUE (row (1)->isPlaying());
    EXPECT_EQ (selector.getListModel().getPreviewing(), &catalogue.package ("Rockabilly Nights"));
    // Space is a toggle: a second press on the same package stops its preview.
    selector.keyPressed (space);
    EXPECT_FALSE (row (1)->isPlaying());

    EXPECT_TRUE (selector.keyPressed (returnKey));
    EXPECT_EQ (chosen, Names{ "Rockabilly Nights" });

    // The highlighted package filtered out: the keys act on the chosen one.
    search ("morning");
    previewed.clear();
    // Emptied so that the single name expected below can come only from the second Return. Return
    // needs no row on screen, while Space does.
    chosen.clear();
    selector.keyPressed (space);
    EXPECT_TRUE (previewed.empty()) << "the chosen package has no row on screen";
    selector.keyPressed (returnKey);
    EXPECT_EQ (chosen, Names{ "Rockabilly Nights" });
}

TEST_F (AudioTrackSelectorPopUpDisplay, ReturnAndSpaceIgnoreAMissingPackage)
{
    // Has to be set before open(), so that the pop-up starts without a chosen package.
    catalogue.assets.selectedPackage = nullptr;
    auto& selector = open();
    EXPECT_EQ (selector.getPackageList().getNumSelectedRows(), 0);

    // Both keys count as handled even with nothing to act on, so they do not go on to other key
    // listeners.
    EXPECT_TRUE (selector.keyPressed (returnKey));
    EXPECT_TRUE (selector.keyPressed (space));
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (previewed.empty());

    // Rows past the end keep the packages they showed before the filter.
    selector.getListModel().setCurrent (&catalogue.package ("Paper Boats"));
    search ("night");
    ASSERT_EQ (selector.getListModel().getNumRows(), 2);
    ASSERT_NE (row (5), nullptr);
    // Row 5 lies past the two filtered rows yet still holds the current package. Finding a row
    // component for a package is therefore not enough; the keys must also respect the filtered
    // list. There is no chosen package to fall back on either.
    EXPECT_EQ (row (5)->getPackage(), &catalogue.package ("Paper Boats"));
    selector.keyPressed (space);
    selector.keyPressed (returnKey);
    EXPECT_TRUE (previewed.empty());
    EXPECT_TRUE (chosen.empty());

    selector.choosePackage (nullptr);
    selector.togglePreview (nullptr);
    selector.showCredits (nullptr);
    EXPECT_TRUE (chosen.empty());
    EXPECT_TRUE (previewed.empty());
    EXPECT_FALSE (selector.getCreditsOverlay().isVisible());
}

TEST_F (AudioTrackSelectorPopUpDisplay, RowsReportThroughTheSelector)
{
    auto& selector = open();
    auto* first = row (0);
    auto* second = row (1);

    // The argument is the time of the click. Clicks 2000 apart count as single ones and start a
    // preview; the pair at 5000 and 5100 counts as a double click, where the first previews and
    // the second chooses.
    second->rowClickedAt (1000);
    EXPECT_EQ (previewed, Names{ "Rockabilly Nights" });
    EXPECT_TRUE (second->isPlaying() && second->isHighlighted());
    EXPECT_FALSE (first->isHighlighted());
    EXPECT_EQ (selector.getPackageList().getSelectedRow (0), 1);

    first->rowClickedAt (3000);
    EXPECT_TRUE (first->isPlaying());
    EXPECT_FALSE (second->isPlaying()) << "one preview at a time";
    EXPECT_FALSE (second->isHighlighted());

    second->rowClickedAt (5000);
    second->rowClickedAt (5100);
    EXPECT_EQ (chosen, Names{ "Rockabilly Nights" });
    EXPECT_EQ (previewed, (Names{ "Rockabilly Nights", "Nightfall", "Rockabilly Nights" })) << "choosing starts no preview";

    second->getCreditsButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    auto& credits = selector.getCreditsOverlay();
    EXPECT_TRUE (credits.isVisible());
    EXPECT_EQ (credits.getNameValue().getText(), "Rockabilly Nights");
    EXPECT_EQ (credits.getCopyrightValue().getText(), "Tessaline / Velmora");
    EXPECT_EQ (credits.getIsrcValue().getText(), "QZ-VLM-24-10002");
    // The last child is drawn on top, so the credits cover the list and chips.
    EXPECT_EQ (selector.getChildren().getLast(), &credits);
}

TEST_F (AudioTrackSelectorPopUpDisplay, PreviewStateComesFromTheKernel)
{
    auto& without = open();
    EXPECT_EQ (without.getPreviewProgress(), 0.0f);
    EXPECT_FALSE (without.isPreviewPlaying());

    kernel = std::make_unique<AudioKernel>();
    // The pop-up gets the kernel pointer when it is created, so the new kernel needs a new
    // opening.
    auto& selector = open();
    EXPECT_FALSE (selector.isPreviewPlaying());
    kernel->createPreviewSong();
    kernel->setPreviewPlaying (true);
    EXPECT_TRUE (selector.isPreviewPlaying());
    EXPECT_EQ (selector.getPreviewProgress(), 0.0f) << "an empty preview";
    kernel->setPreviewPlaying (false);
}

TEST_F (AudioTrackSelectorPopUpDisplay, AnEmptyCatalogueShowsNoResult)
{
    catalogue.assets.packages = nullptr;
    catalogue.assets.selectedPackage = nullptr;
    catalogue.assets.tagCollections = nullptr;
    auto& selector = open();

    EXPECT_EQ (results(), "No Result");
    EXPECT_EQ (selector.getListModel().getNumRows(), 0);
    ASSERT_EQ (selector.getChips().size(), 1u);
    // The lone BPM chip is still centred: (960 - 120) / 2 = 420.
    EXPECT_EQ (selector.getBpmChip()->getBounds(), Rect (420, 156, 120, 33));

    // Account, assets and kernel may each be null; construction, the result text and key handling
    // must cope without them.
    AudioTrackSelectorPopUp bare (nullptr, nullptr, nullptr);
    EXPECT_EQ (bare.getResultsLabel().getText(), "No Result");
    EXPECT_FALSE (bare.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST (AudioTrackSelectorGalleryDisplay, TheGeneratedCatalogue)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "no display";

    // The asset manager holds a pointer to the service's server, so the service is declared first
    // and destroyed last.
    CatalogueService service;
    service.fillStore();
    AssetManager assets (&service.server, nullptr);
    ASSERT_TRUE (runCatalogueCheck (assets).ok);
    assets.downloadsFinished ({});
    ASSERT_NE (assets.packages, nullptr);
    ASSERT_EQ (assets.packages->size(), 3u);

    CustomLookAndFeel look;
    // Set after the fatal checks above: if one of them returned early with the look installed, the
    // default would point at a destroyed local object.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    UserAccount user;

    {
        // The inner scope destroys the selector before the default look is reset and the look
        // itself goes.
        AudioTrackSelectorPopUp selector (nullptr, &assets, &user);
        selector.setVisible (true);
        EXPECT_EQ (selector.getResultsLabel().getText(), "3 Results");
        gallery::saveComponentOnPage ("selector", selector);

        // A tag chip with its drop-down open.
        auto& genre = *selector.getChips()[1];
        selector.chipClicked (&genre);
        selector.getDropDown().setSelected ({ selector.getDropDown().getModel().getOption (0) });
        EXPECT_TRUE (selector.getDropDown().isVisible());
        gallery::saveComponentOnPage ("selector-filtered", selector);

        // Hidden by hand to keep the drop-down out of the credits picture. The selection made
        // above still filters the list behind it.
        selector.getDropDown().setVisible (false);
        selector.showCredits (assets.packages->data());
        gallery::saveComponentOnPage ("selector-credits", selector);
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
