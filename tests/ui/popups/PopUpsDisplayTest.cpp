/*
 * Opens the six pop-ups in real call-out boxes on an X display and works them with key presses and
 * clicks. The fixture's open() hands a pop-up to the harness and keeps the box, and each test then
 * drives both through the harness. Keys that a pop-up declines travel up to its box, where a
 * recording listener stands in for the editor's commands. Closing is observed twice over, by the
 * onClose count and by the number of boxes still open, and both happen through the message loop,
 * so the tests wait for them.
 */
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/HistoryPopUp.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SectionSettingsPopUp.h"
#include "ui/popups/SnapshotPopUp.h"
#include "ui/popups/VolumePopUp.h"

#include "model/project/Section.h"

#include "support/AppLook.h"
#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/HistoryFixtures.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

namespace
{
struct PopUpsDisplay : public ::testing::Test
{
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test meets the null harness and
        // look that this early return leaves behind.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        // Only now: the look's first use opens the display, which must come
        // after the server is prepared.
        appLook = std::make_unique<ScopedAppLook>();
        harness = std::make_unique<PopUpHarness>();
    }

    /** Opens a pop-up in a box, counting its onClose calls. */
    template <typename PopUp>
    PopUp& open (std::unique_ptr<PopUp> popUp, int height)
    {
        // The reference is taken before the move. Moving a unique_ptr hands over the same object,
        // so the reference remains good for as long as the pop-up lives, but not after its box has
        // closed.
        auto& ref = *popUp;
        ref.onClose = [this] { ++closes; };
        box = harness->open (std::move (popUp), height);
        return ref;
    }

    // Both conditions have to hold at the same moment. The count must be exactly 1, so a pop-up
    // that closes twice fails here, as does a test that opens a second pop-up without setting
    // closes back to 0.
    bool boxClosed()
    {
        return PopUpHarness::waitUntil ([this] { return closes == 1 && PopUpHarness::countOpenBoxes() == 0; });
    }

    static juce::KeyPress key (int code, juce::ModifierKeys modifiers = {})
    {
        return { code, modifiers, 0 };
    }

    // The look and what the pop-ups work on outlive the harness, which
    // closes any box still open.
    std::unique_ptr<ScopedAppLook> appLook;
    HistoryFixture history;
    float gain = -10.0f;
    std::unique_ptr<PopUpHarness> harness;
    // Not owned: this is the box of the latest open() call, and it must not be used once that box
    // has closed. The tests check it for null before they go on.
    juce::CallOutBox* box = nullptr;
    int closes = 0;
};
} // namespace

TEST_F (PopUpsDisplay, EveryPopUpOpensAtItsAnchorAndClosesItsOwnWay)
{
    history.recordThreeEditsAndASnapshot();
    const Section section (Climax);

    // Each row pairs a pop-up with the height it is opened at and one way of closing it: a
    // shortcut, Return, the OK button or a click outside. The makers capture the history, the gain
    // and the section by reference, so these are set up before the loop.
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<PopUpBase>()> make;
        int height;
        // Receives the pop-up as its base class. The Snapshot row may cast it down because the
        // maker in the same row built a SnapshotPopUp.
        std::function<void (PopUpHarness&, PopUpBase&)> close;
    } cases[] = {
        { "ExportPopUp", [] { return std::make_unique<ExportPopUp>(); }, 104,
          [] (PopUpHarness& h, PopUpBase&) { h.pressKey (key ('e', juce::ModifierKeys::ctrlModifier)); } },
        { "RemoveSectionPopUp", [] { return std::make_unique<RemoveSectionPopUp>(); }, 104,
          [] (PopUpHarness& h, PopUpBase&) { h.clickOutside(); } },
        { "VolumePopUp", [&] { return std::make_unique<VolumePopUp> ("Original Audio Volume", gain); }, 104,
          [] (PopUpHarness& h, PopUpBase&) { h.pressKey (key (juce::KeyPress::returnKey)); } },
        { "SnapshotPopUp", [] { return std::make_unique<SnapshotPopUp>(); }, 150,
          [] (PopUpHarness& h, PopUpBase& p) { h.click (static_cast<SnapshotPopUp&> (p).okButton); } },
        { "HistoryPopUp", [&] { return std::make_unique<HistoryPopUp> (&history.controller); }, 450,
          [] (PopUpHarness& h, PopUpBase&) { h.pressKey (key ('s')); } },
        { "SectionSettingsPopUp", [&] { return std::make_unique<SectionSettingsPopUp> (section); }, 248,
          [] (PopUpHarness& h, PopUpBase&) { h.clickOutside(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // boxClosed() waits for a count of exactly 1, so the close of the previous row must not be
        // carried over.
        closes = 0;
        auto& popUp = open (c.make(), c.height);
        ASSERT_NE (box, nullptr);

        EXPECT_EQ (popUp.getBounds().getWidth(), 300);
        EXPECT_EQ (popUp.getHeight(), c.height);
        EXPECT_EQ (popUp.getParentComponent(), box);

        // Beside the anchor, its arrow's length away, not over it.
        const auto anchor = harness->anchor.getScreenBounds();
        EXPECT_FALSE (popUp.getScreenBounds().intersects (anchor));
        // Growing the bounds by 16 px on every side must make them reach the anchor. Together with
        // the check before, this pins the distance between pop-up and anchor from both ends.
        EXPECT_TRUE (popUp.getScreenBounds().expanded (16).intersects (anchor));

        gallery::save (juce::String (c.name) + "-in-box", box->createComponentSnapshot (box->getLocalBounds()));

        c.close (*harness, popUp);
        EXPECT_TRUE (boxClosed());
        // Lets the loop run on after the box has gone, so that a late second onClose would still
        // be counted by the next check.
        PopUpHarness::pump (50);
        EXPECT_EQ (closes, 1);
    }
}

TEST_F (PopUpsDisplay, ExportKeysRunTheExportsAndPassTheRestOn)
{
    auto& popUp = open (std::make_unique<ExportPopUp>(), 104);
    ASSERT_NE (box, nullptr);
    RecordingKeyListener commands;
    // JUCE offers a key to the focused component first and then to its parents, so a listener on
    // the box sees just the keys that the pop-up did not take.
    box->addKeyListener (&commands);
    juce::StringArray exports;
    popUp.onExportAudio = [&] { exports.add ("audio"); };
    popUp.onExportVideo = [&] { exports.add ("video"); };

    EXPECT_TRUE (popUp.hasKeyboardFocus (false));
    // Letter case makes no difference, but a modifier does: plain a and V run the exports, while
    // shift + A goes on to the box like the unrelated H.
    harness->pressKey (key ('a'));
    harness->pressKey (key ('V'));
    harness->pressKey (key ('a', juce::ModifierKeys::shiftModifier));
    harness->pressKey (key ('h'));

    EXPECT_EQ (exports, juce::StringArray ({ "audio", "video" }));
    EXPECT_EQ (commands.keys, juce::StringArray ({ "shift + A", "H" }));
    // The listener is a local of this test and the box is still open, so it has to be taken off
    // before it goes out of scope. The harness closes the box only later, when the fixture is torn
    // down.
    box->removeKeyListener (&commands);
}

TEST_F (PopUpsDisplay, RemoveConfirmsOnReturnAndLeavesEscapeToTheBox)
{
    auto& popUp = open (std::make_unique<RemoveSectionPopUp>(), 104);
    ASSERT_NE (box, nullptr);
    int confirmed = 0, cancelled = 0;
    popUp.onConfirm = [&] { ++confirmed; };
    popUp.onCancel = [&] { ++cancelled; };

    // Shift is held on purpose: Return confirms with a modifier too, and the press has to be
    // reported as used.
    EXPECT_TRUE (harness->pressKey (key (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ (confirmed, 1);

    // Escape is not the pop-up's: the box takes it and closes, and neither
    // callback runs.
    harness->pressKey (key (juce::KeyPress::escapeKey));
    EXPECT_TRUE (boxClosed());
    EXPECT_EQ (confirmed, 1);
    EXPECT_EQ (cancelled, 0);
}

TEST_F (PopUpsDisplay, VolumePopUpHoldsTheFocusSoReturnClosesWithoutMuting)
{
    gain = -18.0f;
    std::vector<float> changes;
    auto& popUp = open (std::make_unique<VolumePopUp> ("Sound Track Volume", gain), 104);
    ASSERT_NE (box, nullptr);
    // Set after the pop-up has opened, yet the list of changes expected at the end begins with the
    // starting level of -18. That first report therefore has to arrive later than the opening, not
    // from within the constructor.
    popUp.onVolumeChanged = [&] (float db) { changes.push_back (db); };
    PopUpHarness::pump (50);

    EXPECT_TRUE (popUp.hasKeyboardFocus (false));
    EXPECT_TRUE (harness->pressKey (key (juce::KeyPress::rightKey)));
    // The pop-up works on the fixture's own gain, so the level can be read there directly. One
    // press of the right arrow raises it by 6 dB, from -18 to -12.
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return gain == -12.0f; }));

    // A click on Mute leaves the focus with the pop-up.
    harness->click (popUp.muteButton);
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return gain == -60.0f; }));
    EXPECT_TRUE (popUp.hasKeyboardFocus (false));

    harness->click (popUp.speakerButton);
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return gain == 0.0f; }));

    // A focused JUCE button takes Return as a click. Had the earlier clicks moved the focus to a
    // button, this press would change the level instead of closing the box with 0 dB kept.
    EXPECT_TRUE (harness->pressKey (key (juce::KeyPress::returnKey)));
    EXPECT_TRUE (boxClosed());
    EXPECT_EQ (gain, 0.0f);
    EXPECT_EQ (changes, (std::vector<float> { -18.0f, -12.0f, -60.0f, 0.0f }));
}

TEST_F (PopUpsDisplay, VolumeLeavesTheCommandKeysAndEscapeToTheBox)
{
    RecordingKeyListener commands;
    gain = -18.0f;
    auto& popUp = open (std::make_unique<VolumePopUp> ("Sound Track Volume", gain), 104);
    ASSERT_NE (box, nullptr);
    box->addKeyListener (&commands);
    PopUpHarness::pump (50);
    ASSERT_TRUE (popUp.hasKeyboardFocus (false));

    // Both keys mean nothing to the volume pop-up, even though it has the focus, and must reach
    // the listener on the box in the order they were pressed.
    EXPECT_TRUE (harness->pressKey (key ('s', juce::ModifierKeys::shiftModifier)));
    EXPECT_TRUE (harness->pressKey (key (' ')));
    EXPECT_EQ (commands.keys, juce::StringArray ({ "shift + S", "spacebar" }));
    box->removeKeyListener (&commands);

    // Without the commands' listener (a box of a pop-up opened without
    // them), Escape closes the box and leaves the level where it was.
    harness->pressKey (key (juce::KeyPress::escapeKey));
    EXPECT_TRUE (boxClosed());
    EXPECT_EQ (gain, -18.0f);
}

TEST_F (PopUpsDisplay, SnapshotNameFieldTakesTheTypingAtOnce)
{
    RecordingKeyListener commands;
    juce::StringArray names;
    auto& popUp = open (std::make_unique<SnapshotPopUp>(), 150);
    ASSERT_NE (box, nullptr);
    box->addKeyListener (&commands);
    popUp.onNameChanged = [&] (const juce::String& name) { names.add (name); };

    // Checked before any typing or clicking: the field has to own the focus from the opening on,
    // or the first letters would go to the box as commands. The blanks around the name typed next
    // are kept, not trimmed.
    EXPECT_TRUE (popUp.nameEditor.hasKeyboardFocus (false));

    // S alone is a command key of the editor; here it is a letter of the name.
    harness->type (" Sh ");
    EXPECT_EQ (popUp.getName(), " Sh ");
    EXPECT_EQ (names.strings.getLast(), " Sh ");
    EXPECT_TRUE (commands.keys.isEmpty());

    // After a click on the status circles Return must still close the box, and the last name
    // reported must be the one that was typed.
    harness->click (popUp.statusButtons);
    harness->pressKey (key (juce::KeyPress::returnKey));
    EXPECT_TRUE (boxClosed());
    EXPECT_EQ (names.strings.getLast(), " Sh ");
}

TEST_F (PopUpsDisplay, SnapshotPopUpClosedFromOutsideStillClosesOnce)
{
    // As the editor does: the name is kept from the reports, because the
    // pop-up's own controls are gone by the time its onClose runs.
    juce::String name, nameAtClose;
    auto& popUp = open (std::make_unique<SnapshotPopUp>(), 150);
    ASSERT_NE (box, nullptr);
    popUp.onNameChanged = [&] (const juce::String& typed) { name = typed; };
    // Replaces the callback that open() installed, so it has to count the close itself. Without
    // the increment boxClosed() would never see a count of 1.
    popUp.onClose = [&]
    {
        nameAtClose = name;
        ++closes;
    };

    harness->type ("Take 2");
    harness->clickOutside();
    EXPECT_TRUE (boxClosed());
    EXPECT_EQ (nameAtClose, "Take 2");
}

TEST_F (PopUpsDisplay, HistoryStepsWithTheArrowsAndLeavesOtherKeysToTheBox)
{
    history.recordThreeEditsAndASnapshot();
    // Makes entry 0 the current one, which the list shows in row 3. This happens before
    // onProjectRestored is set, so it is not part of the restores counted below.
    ASSERT_TRUE (history.controller.applyAction (&history.controller.getHistory()[0]));
    int restores = 0;

    auto& popUp = open (std::make_unique<HistoryPopUp> (&history.controller), 450);
    ASSERT_NE (box, nullptr);
    popUp.onProjectRestored = [&] { ++restores; };
    RecordingKeyListener commands;
    box->addKeyListener (&commands);

    EXPECT_TRUE (popUp.hasKeyboardFocus (false));
    EXPECT_EQ (popUp.actionsPage.getListBox().getSelectedRow(), 3);

    // Up goes one row up and one entry forward: from row 3 with entry 0 to row 2 with entry 1. The
    // entry is restored at once, without a further key.
    harness->pressKey (key (juce::KeyPress::upKey));
    EXPECT_EQ (history.controller.getCurrent(), &history.controller.getHistory()[1]);
    EXPECT_EQ (popUp.actionsPage.getListBox().getSelectedRow(), 2);

    // Clicks on the tabs and on a row (which restores it) leave the keys
    // with the pop-up.
    harness->click (*popUp.tabs.getTabbedButtonBar().getTabButton (HistoryPopUp::snapshotsTabIndex));
    EXPECT_EQ (popUp.tabs.getCurrentTabIndex(), HistoryPopUp::snapshotsTabIndex);
    harness->click (*popUp.tabs.getTabbedButtonBar().getTabButton (HistoryPopUp::historyTabIndex));
    PopUpHarness::pump (50);
    auto& list = popUp.actionsPage.getListBox();
    harness->click (list, list.getRowPosition (0, false).getCentre());
    EXPECT_EQ (history.controller.getCurrent(), &history.controller.getHistory()[2]);
    EXPECT_TRUE (popUp.hasKeyboardFocus (false));
    // One restore comes from the up key and one from the click on the row. Switching between the
    // tabs restores nothing.
    EXPECT_EQ (restores, 2);

    // Only the plain S belongs to the pop-up. With shift it is passed on, as R is, and the box
    // stays open until S is pressed alone, after which the history is no longer dirty.
    harness->pressKey (key ('s', juce::ModifierKeys::shiftModifier));
    harness->pressKey (key ('r'));
    EXPECT_EQ (commands.keys, juce::StringArray ({ "shift + S", "R" }));
    EXPECT_EQ (closes, 0);

    harness->pressKey (key ('s'));
    EXPECT_TRUE (boxClosed());
    EXPECT_FALSE (history.controller.isDirty());
}

TEST_F (PopUpsDisplay, SectionSettingsEditsLeaveTheBoxOpen)
{
    Section section (Start);
    auto& popUp = open (std::make_unique<SectionSettingsPopUp> (section), 248);
    ASSERT_NE (box, nullptr);
    juce::StringArray calls;
    popUp.onBrandMelodyChanged = [&] (bool on) { calls.add (on ? "brand on" : "brand off"); };
    popUp.onReshuffle = [&] { calls.add ("reshuffle"); };
    popUp.onSectionTypeChanged = [&] (ScorePartType type) { calls.add ("type " + juce::String ((int) type)); };

    harness->click (popUp.brandToggle);
    // Combo ids are one above the section type, because JUCE uses 0 for no selection. By default
    // the change is announced asynchronously, so the loop has to run before the next click for the
    // reports to keep this order.
    popUp.typeCombo.setSelectedId (Climax + 1);
    PopUpHarness::pump (50);
    harness->click (popUp.reshuffleButton);
    PopUpHarness::pump (50);

    EXPECT_EQ (calls, juce::StringArray ({ "brand on", "type 2", "reshuffle" }));
    EXPECT_EQ (PopUpHarness::countOpenBoxes(), 1);
    EXPECT_EQ (closes, 0);
}
