#include "ui/popups/PopUpLauncher.h"

#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/HistoryPageBase.h"
#include "ui/popups/HistoryPopUp.h"
#include "ui/popups/VolumePopUp.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/HistoryFixtures.h"
#include "support/PopUpHarness.h"
#include "support/TestDesktop.h"
#include "support/XDesktop.h"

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
    PopUpCallOutBox& show (const juce::String& name, juce::KeyListener* keys = nullptr)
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

TEST_F (PopUpLauncherDisplay, AFittedPopUpKeepsItsSizeWithoutAnArrowWhereItFits)
{
    harness->window.setBounds (0, 0, 1200, 1000);
    auto& box = launcher->showFitted (std::make_unique<WidePopUp> (960, 800), harness->anchor, harness->window,
                                      [this] { closed.add ("wide"); });
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing(); }));

    auto* popUp = box.getChildComponent (0);
    ASSERT_NE (popUp, nullptr);
    EXPECT_EQ (popUp->getWidth(), 960);
    EXPECT_EQ (popUp->getHeight(), 800);
    EXPECT_EQ (&box.getLookAndFeel(), &pageLook);
    EXPECT_EQ (box.getArrowSide(), PopUpCallOutBox::ArrowSide::none);
    EXPECT_TRUE (harness->window.getScreenBounds().contains (box.getScreenBounds()));
}

TEST_F (PopUpLauncherDisplay, AFittedPopUpTooBigForWhatTheDisplayShowsOfItsWindowShrinksToIt)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    struct Case
    {
        const char* name;
        juce::Rectangle<int> window;
        juce::Point<int> wanted;
    };

    const Case cases[] = {
        { "a small window", { 100, 100, 800, 600 }, { 960, 800 } },
        { "a window running off the screen's bottom", { 0, screen.getBottom() - 500, 1200, 1000 }, { 960, 800 } },
        { "taller than the screen", { 0, 0, 1200, 1000 }, { 960, 3000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        harness->window.setBounds (c.window);
        auto& box = launcher->showFitted (std::make_unique<WidePopUp> (c.wanted.x, c.wanted.y), harness->anchor,
                                          harness->window, {});
        ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing(); }));

        const auto visible = c.window.getIntersection (screen);
        const auto border = box.getBorderSize();
        auto* popUp = box.getChildComponent (0);
        EXPECT_EQ (popUp->getWidth(), juce::jmin (c.wanted.x, visible.getWidth() - 2 * border));
        EXPECT_EQ (popUp->getHeight(), juce::jmin (c.wanted.y, visible.getHeight() - 2 * border));
        EXPECT_TRUE (visible.contains (box.getScreenBounds()));

        launcher->dismiss();
        ASSERT_TRUE (PopUpHarness::waitUntil ([] { return PopUpHarness::countOpenBoxes() == 0; }));
    }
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

namespace
{
/** Boxes below, above, right and left of their anchor, each pointing at it
    with its arrow and showing, around its rounded body, what lies behind
    it: the page's colour where windows cannot be seen through, else what
    the screen showed there before the box opened. */
void expectArrowsFromEverySide (PopUpHarness& harness, PopUpLauncher& launcher, const juce::String& galleryPrefix)
{
    CustomLookAndFeel look;
    harness.window.setLookAndFeel (&look);

    // Whichever way the cases end, no box outlives the look.
    struct Closing
    {
        ~Closing()
        {
            launcher.dismiss();
            PopUpHarness::waitUntil ([] { return PopUpHarness::countOpenBoxes() == 0; });
            window.setLookAndFeel (nullptr);
        }

        PopUpLauncher& launcher;
        juce::Component& window;
    } closing { launcher, harness.window };

    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());
    // See-through windows need a compositor (and a 32-bit visual).
    ASSERT_TRUE (desktop.hasCompositor() || ! juce::Desktop::canUseSemiTransparentWindows());
    const auto fill = Palette::outline.brighter (0.2f);

    // The window under the box shows a colour of its own, on the screen
    // before the box opens.
    struct Backdrop final : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        const juce::Colour colour { 0xff2a6f4e };
    } backdrop;

    backdrop.setOpaque (true);
    backdrop.setBounds (harness.window.getLocalBounds());
    harness.window.addAndMakeVisible (backdrop, 0);
    const auto inBackdrop = harness.window.getScreenPosition() + juce::Point<int> (10, 10);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&]
    {
        return desktop.capture ({ inBackdrop.x, inBackdrop.y, 1, 1 }).getPixelAt (0, 0) == backdrop.colour;
    }, 60000));

    // Without a compositor the box's window cannot be seen through: what lies
    // outside its rounded body is painted in the page's colour, never left
    // black.
    const auto behind = juce::Desktop::canUseSemiTransparentWindows() ? juce::Colours::transparentBlack
                                                                      : Palette::pageBackground;

    struct Case
    {
        const char* name;
        juce::Rectangle<int> anchor;    // in the 800 x 600 window
        PopUpCallOutBox::ArrowSide side;
        juce::Point<int> intoArrow;     // from the tip towards the box
    };

    // Tall anchors leave the box no room above or below them.
    const Case cases[] = {
        { "below", { 380, 20, 40, 40 }, PopUpCallOutBox::ArrowSide::top, { 0, 2 } },
        { "above", { 380, 540, 40, 40 }, PopUpCallOutBox::ArrowSide::bottom, { 0, -2 } },
        { "right", { 20, 0, 40, 600 }, PopUpCallOutBox::ArrowSide::left, { 2, 0 } },
        { "left", { 740, 0, 40, 600 }, PopUpCallOutBox::ArrowSide::right, { -2, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        harness.anchor.setBounds (c.anchor);
        PopUpHarness::pump (100);
        auto& box = launcher.show (std::make_unique<ExportPopUp>(), harness.anchor, 104, harness.window, {});
        ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing(); }));
        EXPECT_EQ (box.getArrowSide(), c.side);

        const auto anchor = harness.anchor.getScreenBounds();
        const auto boxBounds = box.getScreenBounds();
        const auto tip = c.intoArrow.y > 0   ? juce::Point<int> (anchor.getCentreX(), anchor.getBottom())
                         : c.intoArrow.y < 0 ? juce::Point<int> (anchor.getCentreX(), anchor.getY())
                         : c.intoArrow.x > 0 ? juce::Point<int> (anchor.getRight(), anchor.getCentreY())
                                             : juce::Point<int> (anchor.getX(), anchor.getCentreY());

        // The box reaches the anchor, its content keeps clear of it, and it
        // stays in the window.
        EXPECT_TRUE (boxBounds.expanded (1).contains (tip));
        EXPECT_FALSE (box.getChildComponent (0)->getScreenBounds().intersects (anchor));
        EXPECT_TRUE (harness.window.getScreenBounds().contains (boxBounds));

        const auto picture = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);
        const auto inArrow = tip - boxBounds.getPosition() + c.intoArrow;
        ASSERT_TRUE (picture.getBounds().contains (inArrow));
        EXPECT_EQ (picture.getPixelAt (inArrow.x, inArrow.y).getARGB(), fill.getARGB());

        // Beside the arrow, between the body and the anchor, and at the
        // box's corners, the box shows what lies behind it.
        const auto beside = c.intoArrow.x == 0 ? inArrow + juce::Point<int> (12, 0) : inArrow + juce::Point<int> (0, 12);
        EXPECT_EQ (picture.getPixelAt (beside.x, beside.y).getARGB(), behind.getARGB());
        EXPECT_EQ (picture.getPixelAt (1, 1).getARGB(), behind.getARGB());
        EXPECT_EQ (picture.getPixelAt (picture.getWidth() - 2, picture.getHeight() - 2).getARGB(), behind.getARGB());

        // And so does the screen, where the box's window shows: never black.
        const auto corner = boxBounds.getTopLeft() + juce::Point<int> (1, 1);
        const auto expectedOnScreen = behind.isTransparent() ? backdrop.colour : behind;
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
        {
            return desktop.capture (juce::Rectangle<int> (corner.x, corner.y, 1, 1)).getPixelAt (0, 0) == expectedOnScreen;
        }, 60000)) << "the screen shows " << desktop.capture (juce::Rectangle<int> (corner.x, corner.y, 1, 1)).getPixelAt (0, 0).toDisplayString (true)
                   << " at the box's corner, not " << expectedOnScreen.toDisplayString (true);

        gallery::save (galleryPrefix + c.name, picture);
        launcher.dismiss();
        ASSERT_TRUE (PopUpHarness::waitUntil ([] { return PopUpHarness::countOpenBoxes() == 0; }));
    }
}
} // namespace

TEST_F (PopUpLauncherDisplay, TheArrowPointsAtTheAnchorFromEverySide)
{
    expectArrowsFromEverySide (*harness, *launcher, "callout-arrow-");
}

// On a desktop without a compositor whose server offers 32-bit windows, as
// most do, the box's window is made with one: what it leaves unpainted
// shows black on the screen, so it paints the page's colour there.
using PopUpLauncherDesktopDisplay = PopUpLauncherDisplay;

TEST_F (PopUpLauncherDesktopDisplay, TheBoxShowsThePageColourAroundItsBodyWithoutACompositor)
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
    ASSERT_FALSE (juce::Desktop::canUseSemiTransparentWindows());
    expectArrowsFromEverySide (*harness, *launcher, "callout-arrow-desktop-");
}

// With a compositor the box's window is see-through around its body.
using PopUpLauncherCompositedDesktopDisplay = PopUpLauncherDisplay;

TEST_F (PopUpLauncherCompositedDesktopDisplay, TheArrowPointsAtTheAnchorFromEverySideAndTheBoxIsSeenThrough)
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
    ASSERT_TRUE (TestDesktop::current().compositor);
    ASSERT_TRUE (juce::Desktop::canUseSemiTransparentWindows()) << "the desktop offers no see-through windows";
    expectArrowsFromEverySide (*harness, *launcher, "callout-arrow-composited-");
}

TEST_F (PopUpLauncherDisplay, APopUpTooTallForWhatTheDisplayShowsOfItsAreaShrinksAndItsListScrolls)
{
    // The window runs off the screen's bottom, as a window of the screen's
    // size does below a title bar: only its top part can hold the box.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    harness->window.setTopLeftPosition (100, screen.getBottom() - 330);
    harness->anchor.setBounds (380, 20, 40, 40);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return harness->window.getScreenY() == screen.getBottom() - 330; }));

    HistoryFixture owner;

    for (int i = 0; i < 20; ++i)
        owner.record (i == 0 ? HistoryActionType::NewProject : HistoryActionType::Reshuffle);

    auto history = std::make_unique<HistoryPopUp> (&owner.controller);
    history->showHistoryTab();
    auto* popUp = history.get();
    auto& box = launcher->show (std::move (history), harness->anchor, 450, harness->window, {});
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing() && popUp->hasKeyboardFocus (true); }));

    const auto visible = harness->window.getScreenBounds().getIntersection (screen);
    EXPECT_TRUE (visible.contains (box.getScreenBounds()));
    EXPECT_EQ (popUp->getWidth(), 300);
    EXPECT_EQ (popUp->getHeight(), visible.getHeight() - 2 * box.getBorderSize());
    EXPECT_NE (box.getArrowSide(), PopUpCallOutBox::ArrowSide::none);

    // The list fits the smaller pop-up and scrolls: stepping down to the
    // oldest entry brings its row into view.
    auto& list = popUp->getCurrentPage().getListBox();
    EXPECT_LE (list.getScreenBounds().getBottom(), popUp->getScreenBounds().getBottom());
    ASSERT_LT (list.getHeight(), 20 * HistoryPageBase::rowHeight);

    harness->box = &box;

    for (int i = 0; i < 20; ++i)
        harness->pressKey (juce::KeyPress (juce::KeyPress::downKey));

    EXPECT_EQ (owner.controller.getHistoryIndex(), 1);
    EXPECT_EQ (list.getSelectedRow(), 19);
    const auto lastRow = list.getRowPosition (19, true);
    EXPECT_TRUE (list.getLocalBounds().contains (lastRow)) << lastRow.toString();

    gallery::saveComponentWithWindows ("callout-history-shrunk", harness->window);
}

// A box goes once another program comes to the front, as the menus do.
TEST_F (PopUpLauncherDesktopDisplay, ABoxGoesWhenAnotherProgramComesToTheFront)
{
    ASSERT_TRUE (TestDesktop::currentProblem().empty()) << TestDesktop::currentProblem();
    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());

    harness->window.toFront (true);
    auto& box = show ("A");
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing() && box.hasKeyboardFocus (true); }));
    PopUpHarness::pump (500);
    EXPECT_TRUE (closed.isEmpty());

    const auto other = desktop.addWindow ({ 600, 500, 300, 200 }, "Another program");
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return desktop.isViewable (other) && desktop.frameExtents (other).getTop() > 0; }));
    desktop.activate (other);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return desktop.inputFocus() == other; }));
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return closed.contains ("A"); }));
    EXPECT_EQ (launcher->getOpenBox(), nullptr);
}

// The framework reads a configured frame of the window under a box as a
// click outside it. A box goes when its window really moved, and a slider's
// thumb dragged in the box (a real button held, through the X server) is not
// a click outside: a window manager telling the window where it is meanwhile
// leaves the box and the drag alone.
TEST_F (PopUpLauncherDisplay, AConfiguredWindowClosesTheBoxOnlyWhenItMovedEvenDuringADragInTheBox)
{
    XDesktop desktop;
    ASSERT_TRUE (desktop.isOpen());

    // As the main window has it: the frame is the window manager's.
    harness->window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasTitleBar);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return harness->window.isShowing(); }));

    struct Case
    {
        const char* name;
        bool dragging;
        bool windowMoves;
        /** Apart from the last case's, so that two presses are not one
            double click (which puts the slider back to 0 dB). */
        float startGain;
    };

    const Case cases[] = {
        { "dragging, window in place", true, false, -12.0f },
        { "dragging, window moved", true, true, -30.0f },
        { "no button held, window moved", false, true, -12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        closed.clear();
        auto gain = c.startGain;
        auto volume = std::make_unique<VolumePopUp> ("Music", gain);
        auto& slider = volume->slider;
        auto& box = launcher->show (std::move (volume), harness->anchor, 104, harness->window,
                                    [this] { closed.add ("volume"); });
        ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return box.isShowing() && std::abs (slider.getValue() - c.startGain) < 0.5; }));

        const auto window = XDesktop::windowOf (harness->window);
        const auto thumb = slider.localPointToGlobal (juce::Point<int> (juce::roundToInt (slider.getPositionOfValue (slider.getValue())), slider.getHeight() / 2));

        if (c.dragging)
        {
            desktop.moveMouse (thumb);
            desktop.pressButton();
            desktop.moveMouse (thumb.translated (-20, 0));
            ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return slider.isMouseButtonDown() && gain < c.startGain - 1.0f; }));
        }

        if (c.windowMoves)
        {
            desktop.moveWindow (window, desktop.screenBounds (window).getPosition().translated (30, 20));
            EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return closed.contains ("volume"); }));
            EXPECT_EQ (launcher->getOpenBox(), nullptr);
        }
        else
        {
            desktop.sendConfigureNotify (window);

            // The drag goes on after the event (the server keeps the order
            // of its events), and the box's look at its window once the
            // event was handled comes before a message posted now.
            const auto before = gain;
            desktop.moveMouse (thumb.translated (-40, 0));
            ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return gain < before; }));
            const auto flushed = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([flushed] { *flushed = true; });
            ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return *flushed; }));

            EXPECT_TRUE (closed.isEmpty());
            EXPECT_EQ (launcher->getOpenBox(), &box);
        }

        // The release reaches the program before the next case presses.
        if (c.dragging)
        {
            desktop.releaseButton();
            ASSERT_TRUE (PopUpHarness::waitUntil ([] { return ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }));
        }

        launcher->dismiss();
        ASSERT_TRUE (PopUpHarness::waitUntil ([&] { return PopUpHarness::countOpenBoxes() == 0; }));
    }
}
