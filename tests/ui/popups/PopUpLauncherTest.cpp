#include "ui/popups/PopUpLauncher.h"

#include "ui/popups/ExportPopUp.h"
#include "ui/popups/HistoryPopUp.h"

#include "support/BareXServer.h"
#include "support/HistoryFixtures.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

namespace
{
struct PopUpLauncherDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        harness = std::make_unique<PopUpHarness>();
        harness->window.setLookAndFeel (&pageLook);
    }

    void TearDown() override
    {
        launcher.reset();
        harness.reset();
    }

    /** Shows an export pop-up that counts its close under `name`. */
    juce::CallOutBox& show (const juce::String& name, juce::KeyListener* keys = nullptr)
    {
        return launcher->show (std::make_unique<ExportPopUp>(), harness->anchor, 104, harness->window,
                               [this, name] { closed.add (name); }, keys);
    }

    juce::LookAndFeel_V4 pageLook;
    std::unique_ptr<PopUpHarness> harness;
    std::unique_ptr<PopUpLauncher> launcher = std::make_unique<PopUpLauncher>();
    juce::StringArray closed;
};
} // namespace

TEST_F (PopUpLauncherDisplay, ShowsAPopUpAtItsAnchorInThePagesLook)
{
    auto& box = show ("A");
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing(); }));

    EXPECT_EQ (launcher->getOpenBox(), &box);
    EXPECT_EQ (&box.getLookAndFeel(), &pageLook);
    auto* popUp = box.getChildComponent (0);
    ASSERT_NE (popUp, nullptr);
    EXPECT_EQ (popUp->getWidth(), 300);
    EXPECT_EQ (popUp->getHeight(), 104);
    EXPECT_TRUE (harness->window.getScreenBounds().contains (box.getScreenBounds()));
    EXPECT_FALSE (popUp->getScreenBounds().intersects (harness->anchor.getScreenBounds()));
    EXPECT_TRUE (popUp->getScreenBounds().expanded (16).intersects (harness->anchor.getScreenBounds()));
}

TEST_F (PopUpLauncherDisplay, ALateCloseNeverUntracksTheNewerBox)
{
    show ("A");
    auto& second = show ("B");

    // A's pop-up goes a turn later; by then B is open and stays tracked.
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return closed.contains ("A"); }));
    EXPECT_EQ (launcher->getOpenBox(), &second);
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return PopUpHarness::countOpenBoxes() == 1; }));

    // So the next one still closes B: never two boxes.
    auto& third = show ("C");
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return closed.contains ("B") && PopUpHarness::countOpenBoxes() == 1; }));
    EXPECT_EQ (launcher->getOpenBox(), &third);
    EXPECT_EQ (closed, juce::StringArray ({ "A", "B" }));
}

TEST_F (PopUpLauncherDisplay, DismissClosesTheOpenBoxAndItsHookRunsOnce)
{
    show ("A");
    launcher->dismiss();
    EXPECT_FALSE (launcher->isOpen());
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return PopUpHarness::countOpenBoxes() == 0; }));
    PopUpHarness::pump (50);
    EXPECT_EQ (closed, juce::StringArray ({ "A" }));

    launcher->dismiss(); // nothing open: nothing happens
    EXPECT_EQ (closed.size(), 1);
}

TEST_F (PopUpLauncherDisplay, TheBoxClosedByAClickOutsideIsNoLongerTracked)
{
    auto& box = show ("A");
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing(); }));
    harness->clickOutside();
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return closed.contains ("A"); }));
    EXPECT_FALSE (launcher->isOpen());
}

TEST_F (PopUpLauncherDisplay, CommandKeysReachTheOwnerWhileTheBoxIsOpen)
{
    RecordingKeyListener commands;
    auto& box = show ("A", &commands);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing() && box.getChildComponent (0)->hasKeyboardFocus (true); }));

    // The export pop-up uses A; the rest are the owner's.
    harness->box = &box;
    harness->pressKey (juce::KeyPress ('a'));
    harness->pressKey (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    harness->pressKey (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_EQ (commands.keys, juce::StringArray ({ "ctrl + Z", "spacebar" }));
}

TEST_F (PopUpLauncherDisplay, GoingAwayDisarmsTheHooksOfEveryPopUpStillAlive)
{
    const juce::Component::SafePointer<juce::CallOutBox> boxA (&show ("A"));
    const juce::Component::SafePointer<juce::CallOutBox> boxB (&show ("B")); // A is dismissed but not yet deleted

    launcher.reset();

    // Both boxes outlive the launcher for a turn, without the look of the
    // area, which may go with the launcher's owner.
    for (auto* box : { boxA.getComponent(), boxB.getComponent() })
    {
        ASSERT_NE (box, nullptr);
        EXPECT_NE (&box->getLookAndFeel(), &pageLook);
    }

    EXPECT_TRUE (PopUpHarness::waitUntil ([] { return PopUpHarness::countOpenBoxes() == 0; }));
    PopUpHarness::pump (50);
    EXPECT_TRUE (closed.isEmpty());
}

TEST_F (PopUpLauncherDisplay, ABoxOutlivingItsLauncherIsHiddenAndReadsNothingOfItsOwner)
{
    // The history pop-up reads its owner's controller as it paints and
    // from its timer; the owner's data goes right after the launcher, as a
    // page's controller does when the main component goes.
    auto owner = std::make_unique<HistoryFixture>();
    owner->recordThreeEditsAndASnapshot();
    auto history = std::make_unique<HistoryPopUp> (&owner->controller);
    const juce::Component::SafePointer<HistoryPopUp> popUp (history.get());
    const juce::Component::SafePointer<juce::CallOutBox> box (
        &launcher->show (std::move (history), harness->anchor, 450, harness->window, {}));
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box != nullptr && box->isShowing(); }));

    launcher.reset();
    owner.reset();

    // The box's window may still paint what was asked of it before: its
    // pop-up is hidden too, so that such a paint reads nothing.
    ASSERT_NE (box, nullptr);
    ASSERT_NE (popUp, nullptr);
    EXPECT_FALSE (box->isVisible());
    EXPECT_FALSE (popUp->isVisible()) << "a paint of the box would read the owner's data";
    EXPECT_TRUE (PopUpHarness::waitUntil ([] { return PopUpHarness::countOpenBoxes() == 0; }));
    PopUpHarness::pump (300);
}

namespace
{
/** A pop-up that asks for a size of its own, like the package selector. */
struct WidePopUp final : public PopUpBase
{
    WidePopUp (int w, int h) : PopUpBase ("Wide")    { setSize (w, h); }
};
} // namespace

TEST (PopUpLauncherFit, KeepsTheSizeThatFitsAndShrinksOnlyWhatDoesNot)
{
    struct Case
    {
        juce::Point<int> wanted;
        juce::Rectangle<int> workArea;
        juce::Point<int> expected;
    };

    const Case cases[] = {
        { { 960, 800 }, { 0, 0, 1280, 1024 }, { 960, 800 } },
        { { 960, 800 }, { 0, 0, 1280, 840 }, { 960, 800 } },   // exactly fits with a 20 px border
        { { 960, 800 }, { 0, 0, 1280, 768 }, { 960, 728 } },
        { { 960, 800 }, { 100, 30, 900, 700 }, { 860, 660 } }, // offset work area, both shrink
        { { 960, 800 }, { 0, 0, 30, 30 }, { 0, 0 } },          // never negative
    };

    for (const auto& c : cases)
        EXPECT_EQ (PopUpLauncher::fitToWorkArea (c.wanted, c.workArea, 20), c.expected)
            << c.workArea.toString();
}

TEST_F (PopUpLauncherDisplay, AFittedPopUpKeepsItsSizeWithoutAnArrowWhereItFits)
{
    auto& box = launcher->showFitted (std::make_unique<WidePopUp> (960, 800), harness->anchor, harness->window,
                                      [this] { closed.add ("wide"); });
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing(); }));

    auto* popUp = box.getChildComponent (0);
    ASSERT_NE (popUp, nullptr);
    EXPECT_EQ (popUp->getWidth(), 960);
    EXPECT_EQ (popUp->getHeight(), 800);
    EXPECT_EQ (&box.getLookAndFeel(), &pageLook);

    const auto workArea = juce::Desktop::getInstance().getDisplays().getDisplayForRect (box.getScreenBounds())->userArea;
    EXPECT_TRUE (workArea.contains (box.getScreenBounds()));
}

TEST_F (PopUpLauncherDisplay, AFittedPopUpTooTallForTheDisplayShrinksToItsWorkArea)
{
    auto& box = launcher->showFitted (std::make_unique<WidePopUp> (960, 3000), harness->anchor, harness->window, {});
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing(); }));

    const auto workArea = juce::Desktop::getInstance().getDisplays().getDisplayForRect (box.getScreenBounds())->userArea;
    auto* popUp = box.getChildComponent (0);
    EXPECT_EQ (popUp->getWidth(), 960);
    EXPECT_LT (popUp->getHeight(), workArea.getHeight());
    EXPECT_GT (popUp->getHeight(), workArea.getHeight() - 100);
    EXPECT_TRUE (workArea.contains (box.getScreenBounds()));
}

TEST_F (PopUpLauncherDisplay, OneBoxAtATimeWhicheverWayTheyAreShown)
{
    show ("small");
    auto& wide = launcher->showFitted (std::make_unique<WidePopUp> (960, 800), harness->anchor, harness->window,
                                       [this] { closed.add ("wide"); });
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return closed.contains ("small") && PopUpHarness::countOpenBoxes() == 1; }));
    EXPECT_EQ (launcher->getOpenBox(), &wide);

    show ("again");
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return closed.contains ("wide") && PopUpHarness::countOpenBoxes() == 1; }));
}
