#include "ui/popups/PopUpLauncher.h"

#include "ui/popups/ExportPopUp.h"

#include "support/BareXServer.h"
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
    show ("A");
    show ("B"); // A is dismissed but not yet deleted

    launcher.reset();
    EXPECT_TRUE (PopUpHarness::waitUntil ([] { return PopUpHarness::countOpenBoxes() == 0; }));
    PopUpHarness::pump (50);
    EXPECT_TRUE (closed.isEmpty());
}
