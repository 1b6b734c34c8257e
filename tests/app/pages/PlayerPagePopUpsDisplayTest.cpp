// The editor page's pop-ups opened from their controls: each in one
// call-out box at a time, its actions reaching the project and the kernel,
// the command keys working while a box is open, and nothing left running
// when the page goes with a box open.

#include "ui/look/SpeakerButtonLookAndFeel.h"
#include "ui/popups/ExportPopUp.h"
#include "ui/popups/HistoryPopUp.h"
#include "ui/popups/PopUpCallOutBox.h"
#include "ui/popups/RemoveSectionPopUp.h"
#include "ui/popups/SectionSettingsPopUp.h"
#include "ui/popups/SnapshotPopUp.h"
#include "ui/popups/VolumePopUp.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/HistoryFixtures.h"
#include "support/MouseEvents.h"
#include "support/PlayerPageHarness.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
/** The editor's command keys that matter with a pop-up open, as the
    application's command target handles them: every command first closes
    the open pop-up. */
class EditorCommands final : public juce::ApplicationCommandTarget
{
public:
    enum Id
    {
        reshuffle = 1,
        openSnapshots,
        openHistory,
        showExport,
    };

    explicit EditorCommands (juce::ApplicationCommandManager& managerToUse)
        : manager (managerToUse)
    {
        manager.registerAllCommandsForTarget (this);
        manager.setFirstCommandTarget (this);
    }

    ~EditorCommands() override { manager.setFirstCommandTarget (nullptr); }

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        commands.addArray ({ reshuffle, openSnapshots, openHistory, showExport });
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        struct Entry
        {
            Id id;
            const char* name;
            int key;
            int modifiers;
        };

        const Entry entries[] = {
            { reshuffle, "Reshuffle Section", 'r', 0 },
            { openSnapshots, "Open Snapshots", 's', 0 },
            { openHistory, "Open History", 'h', 0 },
            { showExport, "Export ...", 'e', juce::ModifierKeys::ctrlModifier },
        };

        for (const auto& entry : entries)
        {
            if (entry.id == id)
            {
                info.setInfo (entry.name, entry.name, "Editor", 0);
                info.addDefaultKeypress (entry.key, juce::ModifierKeys (entry.modifiers));
            }
        }
    }

    bool perform (const InvocationInfo& info) override
    {
        if (page == nullptr)
            return false;

        page->dismissPopUp();
        performed.add (juce::String (info.commandID));

        switch (info.commandID)
        {
            case reshuffle:
                if (auto* view = page->getVideoPlayer().findSectionAt())
                    page->reshuffleSection (view->section);
                return true;
            case openSnapshots:
                page->openHistoryPopUp (false, true);
                return true;
            case openHistory:
                page->openHistoryPopUp (false, false);
                return true;
            case showExport:
                page->exportRequested();
                return true;
            default:
                return false;
        }
    }

    PlayerPage* page = nullptr;
    juce::StringArray performed;

private:
    juce::ApplicationCommandManager& manager;
};

juce::KeyPress key (int code, juce::ModifierKeys modifiers = {})
{
    return { code, modifiers, 0 };
}

struct PlayerPagePopUpsDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        // Only now: the manager watches the desktop's focus, which opens the
        // display.
        commandManager = std::make_unique<juce::ApplicationCommandManager>();
        commands = std::make_unique<EditorCommands> (*commandManager);
        PlayerPageHarness::Options options;
        options.keyMappings = commandManager->getKeyMappings();
        harness = std::make_unique<PlayerPageHarness> (options);
        commands->page = harness->page.get();
    }

    void TearDown() override
    {
        if (commands != nullptr)
            commands->page = nullptr;

        harness.reset();
        PopUpHarness::waitUntil ([]
                                 { return PopUpHarness::countOpenBoxes() == 0; });
        commands.reset();
        commandManager.reset();
    }

    PlayerPage& page() { return *harness->page; }
    ProjectDataController& controller() { return harness->controller; }

    /** A project video of that length whose file does not exist: the song
        is made for its length without any extraction. */
    void loadVideo (double seconds = 60.0)
    {
        harness->backend->nextDuration = seconds;
        controller().setVideoUrl (juce::URL (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("absent.mp4")));
        page().loadProjectVideo (false, true);
        ASSERT_EQ (controller().getNumSections(), 5);
        ASSERT_NE (harness->kernel.getMusicSong(), nullptr);
    }

    /** The section box under the playhead at that time. */
    SectionView& sectionViewAt (double seconds)
    {
        page().getVideoPlayer().transport.timelineSlider.setValue (seconds, juce::sendNotificationSync);
        auto* view = page().getVideoPlayer().findSectionAt();
        EXPECT_NE (view, nullptr);
        return *view;
    }

    /** The open box, once it shows with the keyboard focus inside it. */
    juce::CallOutBox* waitForBox()
    {
        const auto shown = PopUpHarness::waitUntil ([this]
                                                    {
            auto* box = dynamic_cast<juce::CallOutBox*> (page().getOpenCallOut());
            return box != nullptr && box->isShowing() && box->hasKeyboardFocus (true); });

        return shown ? dynamic_cast<juce::CallOutBox*> (page().getOpenCallOut()) : nullptr;
    }

    /** The pop-up of that class in the open box, or null. */
    template <typename PopUp>
    PopUp* shown()
    {
        auto* box = waitForBox();

        if (box == nullptr)
            return nullptr;

        for (auto* child : box->getChildren())
            if (auto* popUp = dynamic_cast<PopUp*> (child))
                return popUp;

        return nullptr;
    }

    static bool allBoxesClosed()
    {
        return PopUpHarness::waitUntil ([]
                                        { return PopUpHarness::countOpenBoxes() == 0; });
    }

    /** A key press delivered to the open box's window as the system does. */
    bool pressInBox (const juce::KeyPress& keyPress)
    {
        auto* box = page().getOpenCallOut();
        auto* peer = box != nullptr ? box->getPeer() : nullptr;
        return peer != nullptr && peer->handleKeyPress (keyPress);
    }

    /** Types into the box's text field, each key once the field has the
        caret, as a user types: a bare X server hands the focus round late
        and at odd moments (the box's window appearing, a raise), and a key
        sent meanwhile would go to whichever component had it. */
    void typeInBox (const juce::String& text)
    {
        const auto fieldHasTheCaret = [this]
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            auto* box = page().getOpenCallOut();
            return dynamic_cast<juce::TextEditor*> (focused) != nullptr && box != nullptr && box->isParentOf (focused);
        };

        for (const auto character : text)
        {
            PopUpHarness::waitUntil (fieldHasTheCaret, 1000);
            pressInBox (juce::KeyPress ((int) character, {}, character));
            PopUpHarness::pump (5);
        }
    }

    /** The pointer moved (through the control's window) from the window's
        corner onto a point of a control: the control sees it come in. */
    static void hover (juce::Component& control, juce::Point<int> position)
    {
        if (auto* peer = control.getPeer())
        {
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
            const auto now = juce::Time::currentTimeMillis();
            peer->handleMouseEvent (mouse, { 1.0f, 1.0f }, {}, 0.0f, 0.0f, now);
            peer->handleMouseEvent (mouse, peer->getComponent().getLocalPoint (&control, position).toFloat(), {}, 0.0f,
                                    0.0f, now + 1);
        }
    }

    /** A left-button drag across a control in steps; after each step
        `afterStep` runs. */
    static void drag (juce::Component& control, juce::Point<int> from, juce::Point<int> to, int steps,
                      const std::function<void()>& afterStep)
    {
        auto* peer = control.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto left = juce::ModifierKeys::leftButtonModifier;
        const auto start = peer->getComponent().getLocalPoint (&control, from).toFloat();
        const auto end = peer->getComponent().getLocalPoint (&control, to).toFloat();
        auto time = juce::Time::currentTimeMillis();

        sendToPeer (*peer, start, {}, time++);
        sendToPeer (*peer, start, left, time++);

        for (int i = 1; i <= steps; ++i)
        {
            sendToPeer (*peer, start + (end - start) * ((float) i / (float) steps), left, time++);
            afterStep();
        }

        sendToPeer (*peer, end, {}, time++);
    }

    /** The project's section with that id, or null. */
    Section* sectionWithId (int id)
    {
        for (auto& section : controller().getProject().sections)
            if (section->id == id)
                return section.get();

        return nullptr;
    }

    size_t countEntries (HistoryActionType type) const
    {
        const auto types = harness->historyTypes();
        return (size_t) std::count (types.begin(), types.end(), type);
    }

    /** The linear gain a track of the music song plays at now. */
    float liveGain (size_t track) const
    {
        return harness->kernel.getMusicSong()->getTrack (track).getPlaybackGain (true);
    }

    bool speakerShowsMuted (int track)
    {
        auto& timeline = page().getVideoPlayer().transport.timelineSlider;
        auto& button = track == 0 ? timeline.volumeButton : timeline.sourceVolumeButton;
        auto* look = dynamic_cast<SpeakerButtonLookAndFeel*> (&button.getLookAndFeel());
        return look != nullptr && look->muted;
    }

    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<EditorCommands> commands;
    std::unique_ptr<PlayerPageHarness> harness;
};
} // namespace

TEST_F (PlayerPagePopUpsDisplay, EveryPopUpOpensFromItsControlPointingAtIt)
{
    loadVideo();

    // The window's first size and its smallest.
    const struct
    {
        int width, height;
        const char* suffix;
    } sizes[] = { { 1280, 800, "" }, { 800, 600, "-800x600" } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        harness->window.setSize (size.width, size.height);
        page().setBounds (harness->window.getLocalBounds());

        auto& timeline = page().getVideoPlayer().transport.timelineSlider;
        auto& view = sectionViewAt (20.0);

        const struct
        {
            const char* name;
            std::function<void()> open;
            juce::Component& anchor;
            int height;
            juce::String title;
        } cases[] = {
            { "section-settings", [&]
              { PopUpHarness::click (view); },
              view, 248, "Customize section" },
            { "remove-section", [&]
              {
                  hover (view, view.getLocalBounds().getCentre());
                  PopUpHarness::click (view.eraseButton);
              },
              view,
              104,
              {} },
            { "volume-music", [&]
              { PopUpHarness::click (timeline.volumeButton); },
              timeline.volumeButton, 104, "Sound Track Volume" },
            { "volume-video-sound", [&]
              { PopUpHarness::click (timeline.sourceVolumeButton); },
              timeline.sourceVolumeButton, 104, "Original Audio Volume" },
            { "export", [&]
              { PopUpHarness::click (page().getVideoPlayer().exportButton); },
              page().getVideoPlayer().exportButton,
              104,
              {} },
            { "snapshot", [&]
              { PopUpHarness::click (page().getSnapshotButton()); },
              page().getSnapshotButton(),
              150,
              {} },
            { "history", [&]
              { PopUpHarness::click (page().getHistoryButton()); },
              page().getHistoryButton(),
              450,
              {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            c.open();
            auto* popUp = shown<PopUpBase>();
            ASSERT_NE (popUp, nullptr);

            EXPECT_EQ (popUp->getWidth(), 300);
            EXPECT_EQ (popUp->getHeight(), c.height);

            if (c.title.isNotEmpty())
            {
                EXPECT_EQ (popUp->getTitleLabel().getText(), c.title);
            }

            // Beside its control, the arrow's length away, pointing at it, and
            // the whole box inside the page.
            auto* box = dynamic_cast<PopUpCallOutBox*> (page().getOpenCallOut());
            ASSERT_NE (box, nullptr);
            const auto anchor = c.anchor.getScreenBounds();
            const auto bounds = popUp->getScreenBounds();
            EXPECT_FALSE (bounds.intersects (anchor));
            EXPECT_TRUE (bounds.expanded (16).intersects (anchor));
            EXPECT_TRUE (box->getScreenBounds().expanded (1).intersects (anchor));
            EXPECT_NE (box->getArrowSide(), PopUpCallOutBox::ArrowSide::none);
            EXPECT_TRUE (page().getScreenBounds().contains (box->getScreenBounds()));
            EXPECT_EQ (PopUpHarness::countOpenBoxes(), 1);

            // The picture after the snapshot's flash has faded.
            PopUpHarness::waitUntil ([this]
                                     { return page().getFlashOverlay().getAlpha() <= 0.0f; });
            PopUpHarness::pump (50);
            gallery::saveComponentWithWindows (juce::String ("page-editor-popup-") + c.name + size.suffix,
                                               harness->window);

            page().dismissPopUp();
            EXPECT_EQ (page().getOpenCallOut(), nullptr);
            ASSERT_TRUE (allBoxesClosed());
        }
    }
}

TEST_F (PlayerPagePopUpsDisplay, SectionSettingsEditTheSectionAndOnlyReshuffleClosesTheBox)
{
    loadVideo();
    auto& view = sectionViewAt (20.0);
    auto* section = view.section;
    const auto id = section->id;
    ASSERT_NE (section->type, SonicLogo);
    const auto usedTheme = section->usesTheme;

    PopUpHarness::click (view);
    auto* popUp = shown<SectionSettingsPopUp>();
    ASSERT_NE (popUp, nullptr);

    // The brand melody and the type are edited with the box left open.
    PopUpHarness::click (popUp->brandToggle);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::ChangeUseTheme);
    EXPECT_EQ (sectionWithId (id)->usesTheme, ! usedTheme);

    popUp->typeCombo.setSelectedId (Silence + 1);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return harness->lastEntryType() == HistoryActionType::ChangeSectionType; }));
    EXPECT_EQ (sectionWithId (id)->type, Silence);
    PopUpHarness::pump (50);
    EXPECT_EQ (shown<SectionSettingsPopUp>(), popUp);

    // Reshuffle fills the part anew, then the box closes and the erase
    // button goes with it.
    popUp->typeCombo.setSelectedId (Climax + 1);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return sectionWithId (id)->type == Climax; }));
    const auto entries = controller().getHistory().size();

    // As the pointer over the section shows it.
    view.eraseButton.setVisible (true);
    PopUpHarness::click (popUp->reshuffleButton);
    EXPECT_EQ (controller().getHistory().size(), entries + 1);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::Reshuffle);
    ASSERT_TRUE (allBoxesClosed());
    EXPECT_EQ (page().getOpenCallOut(), nullptr);

    EXPECT_FALSE (view.eraseButton.isVisible());
}

TEST_F (PlayerPagePopUpsDisplay, RemovalAsksFirstAndOnlyYesRemoves)
{
    const struct
    {
        const char* name;
        std::function<void (PlayerPagePopUpsDisplay&, RemoveSectionPopUp&, SectionView&)> answer;
        bool removed;
        std::optional<bool> eraseButtonShown;
    } cases[] = {
        { "Yes, remove", [] (auto&, auto& popUp, auto&)
          { PopUpHarness::click (popUp.confirmButton); },
          true, std::nullopt },
        { "Return", [] (auto& test, auto&, auto&)
          { test.pressInBox (key (juce::KeyPress::returnKey)); },
          true, std::nullopt },
        // Pressed without the pointer (which stays over the section): the
        // page hides the erase button.
        { "Cancel", [] (auto&, auto& popUp, auto&)
          { popUp.cancelButton.triggerClick(); },
          false, false },
        // A click outside the box keeps the section. (The pointer has left
        // the section for it, and the section's own hover hides the erase
        // button.)
        { "click outside", [] (auto& test, auto&, auto&)
          { PopUpHarness::click (test.page(), { 20, 20 }); },
          false, std::nullopt },
        // Closed without an answer and with the pointer still over the
        // section (what every command does first): the erase button stays
        // for another try.
        { "dismissal", [] (auto& test, auto&, auto&)
          { test.page().dismissPopUp(); },
          false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        harness = std::make_unique<PlayerPageHarness>();
        commands->page = harness->page.get();
        loadVideo();
        auto& view = sectionViewAt (40.0);
        const juce::Component::SafePointer<SectionView> safeView (&view);
        const auto entries = controller().getHistory().size();

        // The erase button shows while the pointer is over the section.
        hover (view, view.getLocalBounds().getCentre());
        ASSERT_TRUE (view.eraseButton.isVisible());
        PopUpHarness::click (view.eraseButton);
        auto* popUp = shown<RemoveSectionPopUp>();
        ASSERT_NE (popUp, nullptr);
        EXPECT_EQ (controller().getNumSections(), 5);

        c.answer (*this, *popUp, view);
        ASSERT_TRUE (allBoxesClosed());

        EXPECT_EQ (controller().getNumSections(), c.removed ? 4 : 5);
        EXPECT_EQ (controller().getHistory().size(), entries + (c.removed ? 1 : 0));

        if (c.eraseButtonShown.has_value())
        {
            ASSERT_NE (safeView, nullptr);
            EXPECT_EQ (safeView->eraseButton.isVisible(), *c.eraseButtonShown);
        }
    }

    // Without asking, the section goes at once and no box opens.
    const auto sections = controller().getNumSections();
    page().removeSectionRequested (&sectionViewAt (40.0), false);
    EXPECT_EQ (controller().getNumSections(), sections - 1);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::RemoveSection);
    EXPECT_EQ (page().getOpenCallOut(), nullptr);
}

TEST_F (PlayerPagePopUpsDisplay, TheVolumeIsHeardAtOnceAndADragRecordsOneEntry)
{
    loadVideo();
    auto& timeline = page().getVideoPlayer().transport.timelineSlider;

    const struct
    {
        const char* name;
        int track;
        juce::DrawableButton& button;
    } tracks[] = {
        { "music", 0, timeline.volumeButton },
        { "video sound", 1, timeline.sourceVolumeButton },
    };

    for (const auto& t : tracks)
    {
        SCOPED_TRACE (t.name);
        // Full volume to start with (a video without sound of its own
        // starts with that track silent).
        auto& gain = *controller().getTrackGainPointer (t.track == 1);
        gain = 0.0f;
        harness->kernel.gainsChanged();
        const auto fullGain = liveGain ((size_t) t.track);
        ASSERT_GT (fullGain, 0.0f);
        const auto follows = [&]
        { return std::abs (liveGain ((size_t) t.track) - fullGain * juce::Decibels::decibelsToGain (gain, -60.0f)) < 1.0e-5f; };

        PopUpHarness::click (t.button);
        auto* popUp = shown<VolumePopUp>();
        ASSERT_NE (popUp, nullptr);
        const auto volumeEntries = countEntries (HistoryActionType::VolumeChange);
        const auto entries = controller().getHistory().size();

        // Every step of the drag is heard at once; its end records one entry.
        auto& slider = popUp->slider;
        int steps = 0, followed = 0;
        drag (slider, { slider.getWidth() - 4, slider.getHeight() / 2 }, { slider.getWidth() / 3, slider.getHeight() / 2 }, 6, [&]
              {
            ++steps;
            followed += follows() ? 1 : 0; });
        EXPECT_EQ (followed, steps);
        EXPECT_LT (gain, -20.0f);
        EXPECT_GT (gain, -60.0f);
        EXPECT_EQ (countEntries (HistoryActionType::VolumeChange), volumeEntries + 1);
        EXPECT_EQ (controller().getHistory().size(), entries + 1);
        EXPECT_FALSE (speakerShowsMuted (t.track));

        // Mute, the speaker and the arrow keys change the gain, record
        // nothing, and the speaker of the timeline shows muted at -60 dB.
        PopUpHarness::click (popUp->muteButton);
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return gain == -60.0f; }));
        EXPECT_TRUE (follows());
        EXPECT_EQ (liveGain ((size_t) t.track), 0.0f);
        EXPECT_TRUE (speakerShowsMuted (t.track));

        EXPECT_TRUE (pressInBox (key (juce::KeyPress::rightKey)));
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return gain == -54.0f; }));
        EXPECT_TRUE (follows());
        EXPECT_FALSE (speakerShowsMuted (t.track));

        PopUpHarness::click (popUp->speakerButton);
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return gain == 0.0f; }));
        EXPECT_TRUE (follows());
        EXPECT_EQ (controller().getHistory().size(), entries + 1);

        // Return closes the box; it does not mute.
        EXPECT_TRUE (pressInBox (key (juce::KeyPress::returnKey)));
        ASSERT_TRUE (allBoxesClosed());
        EXPECT_EQ (gain, 0.0f);
    }
}

TEST_F (PlayerPagePopUpsDisplay, ExportChoicesReachThePagesDialogs)
{
    loadVideo();

    const struct
    {
        const char* name;
        std::function<void (PlayerPagePopUpsDisplay&, ExportPopUp&)> choose;
        bool audio;
    } cases[] = {
        { "Audio button", [] (auto&, auto& popUp)
          { PopUpHarness::click (popUp.audioButton); },
          true },
        { "Video button", [] (auto&, auto& popUp)
          { PopUpHarness::click (popUp.videoButton); },
          false },
        { "A key", [] (auto& test, auto&)
          { test.pressInBox (key ('a')); },
          true },
        { "V key", [] (auto& test, auto&)
          { test.pressInBox (key ('V')); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PopUpHarness::click (page().getVideoPlayer().exportButton);
        auto* popUp = shown<ExportPopUp>();
        ASSERT_NE (popUp, nullptr);

        c.choose (*this, *popUp);
        auto& chosen = c.audio ? *harness->audioExportChooser : *harness->videoExportChooser;
        auto& other = c.audio ? *harness->videoExportChooser : *harness->audioExportChooser;
        EXPECT_TRUE (chosen.isOpen());
        EXPECT_FALSE (other.isOpen());
        ASSERT_TRUE (allBoxesClosed());

        chosen.answer ({});
    }
}

TEST_F (PlayerPagePopUpsDisplay, EveryClosingOfTheSnapshotPopUpStoresTheNameTypedSoFar)
{
    loadVideo();

    const struct
    {
        const char* name;
        std::function<void (PlayerPagePopUpsDisplay&, SnapshotPopUp&)> close;
    } cases[] = {
        { "OK", [] (auto&, auto& popUp)
          { PopUpHarness::click (popUp.okButton); } },
        { "Return", [] (auto& test, auto&)
          { test.pressInBox (key (juce::KeyPress::returnKey)); } },
        { "click outside", [] (auto& test, auto&)
          { PopUpHarness::click (test.page(), { 20, 20 }); } },
        { "a command", [] (auto& test, auto&)
          { test.commandManager->invokeDirectly (EditorCommands::showExport, false); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto snapshots = controller().getSnapshots().size();
        controller().setDirty (false);

        PopUpHarness::click (page().getSnapshotButton());
        EXPECT_TRUE (page().getFlashOverlay().isVisible());
        auto* popUp = shown<SnapshotPopUp>();
        ASSERT_NE (popUp, nullptr);

        // The caret waits in the name field: letters that are command keys
        // elsewhere (S, H) go into the name.
        EXPECT_TRUE (popUp->nameEditor.hasKeyboardFocus (false));
        typeInBox ("  Sh " + juce::String (c.name) + " ");
        PopUpHarness::click (popUp->statusButtons, popUp->statusButtons.getCircleBounds (2).getCentre().toInt());
        const auto colour = StatusRadioButton::colours[2];

        c.close (*this, *popUp);
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return controller().getSnapshots().size() == snapshots + 1; }));

        const auto& snapshot = controller().getSnapshots().back();
        EXPECT_EQ (snapshot.getSnapshotName(), "Sh " + juce::String (c.name));
        EXPECT_EQ (snapshot.getColour(), colour);
        EXPECT_EQ (controller().getCurrent(), &snapshot);
        EXPECT_TRUE (controller().isDirty());

        page().dismissPopUp();
        ASSERT_TRUE (allBoxesClosed());
        EXPECT_EQ (controller().getSnapshots().size(), snapshots + 1);
    }
}

TEST_F (PlayerPagePopUpsDisplay, EachStatusColourChosenInThePopUpShowsAsAFilledDiscInTheLists)
{
    loadVideo();

    // The disc of a row 33 px high spans (8, 6) to (29, 27); these points lie
    // just outside its rim, all round.
    const juce::Point<int> discCentre (18, 16);
    const juce::Point<int> aroundTheDisc[] = { { 6, 16 }, { 30, 16 }, { 18, 4 }, { 18, 28 } };

    for (int status = 0; status < StatusRadioButton::numStatuses; ++status)
    {
        SCOPED_TRACE ("status " + juce::String (status));
        const auto colour = StatusRadioButton::colours[(size_t) status];
        const auto snapshots = controller().getSnapshots().size();

        PopUpHarness::click (page().getSnapshotButton());
        auto* snapshotPopUp = shown<SnapshotPopUp>();
        ASSERT_NE (snapshotPopUp, nullptr);
        typeInBox ("Status " + juce::String (status));
        PopUpHarness::click (snapshotPopUp->statusButtons, snapshotPopUp->statusButtons.getCircleBounds (status).getCentre().toInt());
        PopUpHarness::click (snapshotPopUp->okButton);
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return controller().getSnapshots().size() == snapshots + 1 && PopUpHarness::countOpenBoxes() == 0; }));
        EXPECT_EQ (controller().getSnapshots().back().getColour(), colour);

        // The new snapshot is the current state: the newest row of either
        // list, selected, so drawn on the accent.
        page().openHistoryPopUp (false, true);
        auto* historyPopUp = shown<HistoryPopUp>();
        ASSERT_NE (historyPopUp, nullptr);

        for (auto* listPage : { static_cast<HistoryPageBase*> (&historyPopUp->snapshotsPage), static_cast<HistoryPageBase*> (&historyPopUp->actionsPage) })
        {
            SCOPED_TRACE (listPage == &historyPopUp->snapshotsPage ? "Snapshots" : "History");
            listPage == &historyPopUp->snapshotsPage ? historyPopUp->showSnapshotsTab() : historyPopUp->showHistoryTab();
            auto& list = listPage->getListBox();
            ASSERT_TRUE (PopUpHarness::waitUntil ([&list]
                                                  { return list.isShowing() && ! list.getRowPosition (0, true).isEmpty(); }));
            ASSERT_TRUE (list.isRowSelected (0));

            const auto image = list.createComponentSnapshot (list.getRowPosition (0, true));
            gallery::save ("history-row-status-" + juce::String (status) + (listPage == &historyPopUp->snapshotsPage ? "-snapshots" : "-history"), image);
            EXPECT_EQ (image.getPixelAt (discCentre.x, discCentre.y).getARGB(), colour.getARGB());

            for (const auto point : aroundTheDisc)
                EXPECT_NE (image.getPixelAt (point.x, point.y).getARGB(), colour.getARGB())
                    << "the disc runs into the row at " << point.toString();
        }

        gallery::saveComponent ("history-pop-up-status-" + juce::String (status), *historyPopUp);
        page().dismissPopUp();
        ASSERT_TRUE (allBoxesClosed());
    }
}

TEST_F (PlayerPagePopUpsDisplay, WithAnEmptyHistoryTheSnapshotPopUpStoresNothing)
{
    // As after an opened project whose video failed to load: no entry to
    // copy. The close hook runs from the pop-up's destructor and must not
    // throw there.
    ASSERT_TRUE (controller().getHistory().empty());

    PopUpHarness::click (page().getSnapshotButton());
    ASSERT_NE (shown<SnapshotPopUp>(), nullptr);
    typeInBox ("First");
    PopUpHarness::click (page(), { 20, 20 });
    ASSERT_TRUE (allBoxesClosed());
    PopUpHarness::pump (50);

    EXPECT_TRUE (controller().getSnapshots().empty());
    EXPECT_FALSE (controller().isDirty());
}

TEST_F (PlayerPagePopUpsDisplay, HistoryRestoresFromEitherTabAndTheEditorFollows)
{
    loadVideo();
    auto* section = controller().getSection (1);
    const auto id = section->id;
    const auto original = section->type;
    ASSERT_NE (original, Silence);

    // Entries: the video, Silence; a snapshot "Quiet" of Silence; then
    // Climax. The editor shows Climax, the project is saved.
    page().setSectionType (Silence, section);
    waitForNextMillisecond();
    controller().takeSnapshot ("Quiet", StatusRadioButton::colours[1]);
    waitForNextMillisecond();
    page().setSectionType (Climax, controller().getSection (1));
    ASSERT_EQ (harness->historyTypes(), (std::vector<HistoryActionType>{ HistoryActionType::SelectVideo, HistoryActionType::ChangeSectionType, HistoryActionType::ChangeSectionType }));
    const auto entries = controller().getHistory().size();

    const struct
    {
        const char* name;
        bool snapshotsTab;
        int row; ///< newest first
        ScorePartType restored;
        bool dirty;
    } cases[] = {
        // History tab rows: Climax, Quiet (the snapshot), Silence, the video.
        { "first entry from History", false, 3, original, false },
        { "snapshot from Snapshots", true, 0, Silence, true },
        { "snapshot from History", false, 1, Silence, false },
        { "newest entry from History", false, 0, Climax, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        controller().setDirty (false);
        page().openHistoryPopUp (false, c.snapshotsTab);
        auto* popUp = shown<HistoryPopUp>();
        ASSERT_NE (popUp, nullptr);
        ASSERT_EQ (popUp->tabs.getCurrentTabIndex(), c.snapshotsTab ? HistoryPopUp::snapshotsTabIndex : HistoryPopUp::historyTabIndex);

        auto& list = popUp->getCurrentPage().getListBox();
        PopUpHarness::pump (50);
        PopUpHarness::click (list, list.getRowPosition (c.row, true).getCentre());

        EXPECT_EQ (controller().isDirty(), c.dirty);
        ASSERT_NE (sectionWithId (id), nullptr);
        EXPECT_EQ (sectionWithId (id)->type, c.restored);

        // The restored project is loaded into the editor without an entry,
        // and the box stays open for another choice.
        EXPECT_EQ (controller().getHistory().size(), entries);
        EXPECT_FALSE (harness->kernel.isMusicPlaying());
        auto* view = page().getVideoPlayer().findSectionAt();
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (shown<HistoryPopUp>(), popUp);

        page().dismissPopUp();
        ASSERT_TRUE (allBoxesClosed());
    }

    // Undo goes on from the restored entry: from the first Silence back to
    // the video's own state.
    page().openHistoryPopUp (false, false);
    auto* popUp = shown<HistoryPopUp>();
    ASSERT_NE (popUp, nullptr);
    auto& list = popUp->actionsPage.getListBox();
    PopUpHarness::click (list, list.getRowPosition (2, true).getCentre());
    ASSERT_EQ (sectionWithId (id)->type, Silence);
    page().dismissPopUp();
    ASSERT_TRUE (controller().undo());
    EXPECT_EQ (controller().getSection (1)->type, original);
    EXPECT_EQ (controller().getHistoryIndex(), 1);
}

TEST_F (PlayerPagePopUpsDisplay, TheHistoryButtonKeepsTheTabOfTheCurrentStateAndTheCommandsChooseOne)
{
    loadVideo();
    waitForNextMillisecond();
    controller().takeSnapshot ("Mix", StatusRadioButton::colours[0]);

    const struct
    {
        const char* name;
        std::function<void()> open;
        int tab;
    } cases[] = {
        // The current state is the snapshot: the pop-up starts on its tab.
        { "history button", [this]
          { PopUpHarness::click (page().getHistoryButton()); },
          HistoryPopUp::snapshotsTabIndex },
        { "Open History", [this]
          { commandManager->invokeDirectly (EditorCommands::openHistory, false); },
          HistoryPopUp::historyTabIndex },
        { "Open Snapshots", [this]
          { commandManager->invokeDirectly (EditorCommands::openSnapshots, false); },
          HistoryPopUp::snapshotsTabIndex },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        auto* popUp = shown<HistoryPopUp>();
        ASSERT_NE (popUp, nullptr);
        EXPECT_EQ (popUp->tabs.getCurrentTabIndex(), c.tab);
        page().dismissPopUp();
        ASSERT_TRUE (allBoxesClosed());
    }
}

TEST_F (PlayerPagePopUpsDisplay, CommandKeysReachTheEditorThroughAnOpenBox)
{
    loadVideo();
    sectionViewAt (20.0);

    // R, which the history pop-up leaves alone, reshuffles the section under
    // the playhead and closes the box: the list that was open reads nothing
    // of the entries the reshuffle replaced.
    page().openHistoryPopUp (false, false);
    ASSERT_NE (shown<HistoryPopUp>(), nullptr);
    const auto entries = controller().getHistory().size();
    EXPECT_TRUE (pressInBox (key ('r')));
    EXPECT_EQ (controller().getHistory().size(), entries + 1);
    EXPECT_EQ (harness->lastEntryType(), HistoryActionType::Reshuffle);
    ASSERT_TRUE (allBoxesClosed());
    EXPECT_EQ (page().getOpenCallOut(), nullptr);

    // H from the export pop-up: the export box makes way for the history.
    page().exportRequested();
    auto* exportPopUp = shown<ExportPopUp>();
    ASSERT_NE (exportPopUp, nullptr);
    const juce::Component::SafePointer<juce::Component> exportBox (page().getOpenCallOut());
    EXPECT_TRUE (pressInBox (key ('h')));
    ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return exportBox == nullptr; }));
    EXPECT_NE (shown<HistoryPopUp>(), nullptr);
    EXPECT_EQ (PopUpHarness::countOpenBoxes(), 1);

    // A command with the snapshot pop-up open: its snapshot is stored when
    // its box goes, and the history opened by the command lists it.
    page().dismissPopUp();
    page().openSnapshotPopUp();
    ASSERT_NE (shown<SnapshotPopUp>(), nullptr);
    typeInBox ("Late");
    commandManager->invokeDirectly (EditorCommands::openSnapshots, false);
    auto* history = shown<HistoryPopUp>();
    ASSERT_NE (history, nullptr);
    ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return history->snapshotsPage.getNumItems() == 1; }));
    EXPECT_EQ (controller().getSnapshots().back().getSnapshotName(), "Late");
    PopUpHarness::pump (300);
    EXPECT_EQ (history->snapshotsPage.getNumItems(), 1);
    EXPECT_EQ (PopUpHarness::countOpenBoxes(), 1);
}

TEST_F (PlayerPagePopUpsDisplay, ANewPopUpClosesTheOldOneAndStaysTracked)
{
    loadVideo();
    page().exportRequested();
    ASSERT_NE (shown<ExportPopUp>(), nullptr);
    const juce::Component::SafePointer<juce::Component> first (page().getOpenCallOut());

    page().volumeButtonClicked (0, &page().getVideoPlayer().transport.timelineSlider.volumeButton);
    auto* second = page().getOpenCallOut();
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first.getComponent());

    // The first pop-up is deleted (and runs its close hook) a turn later;
    // the page still tracks the second box after that.
    ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return first == nullptr; }));
    EXPECT_EQ (page().getOpenCallOut(), second);
    EXPECT_EQ (PopUpHarness::countOpenBoxes(), 1);
    EXPECT_NE (shown<VolumePopUp>(), nullptr);

    page().dismissPopUp();
    ASSERT_TRUE (allBoxesClosed());
}

TEST_F (PlayerPagePopUpsDisplay, ThePageGoingWithABoxOpenClosesItAndStoresNothing)
{
    const struct
    {
        const char* name;
        std::function<void (PlayerPage&)> open;
    } cases[] = {
        { "snapshot", [] (PlayerPage& p)
          { p.openSnapshotPopUp(); } },
        { "section settings", [this] (PlayerPage& p)
          { p.sectionClicked (&sectionViewAt (20.0)); } },
        { "volume", [] (PlayerPage& p)
          { p.volumeButtonClicked (1, &p.getVideoPlayer().transport.timelineSlider.sourceVolumeButton); } },
        { "history", [] (PlayerPage& p)
          { p.openHistoryPopUp (false, true); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        harness = std::make_unique<PlayerPageHarness>();
        commands->page = harness->page.get();
        loadVideo();
        c.open (page());
        ASSERT_NE (waitForBox(), nullptr);
        typeInBox ("x");

        // As at quit through the window's close button: the page goes
        // first, the box is deleted later.
        const auto snapshots = controller().getSnapshots().size();
        const auto entries = controller().getHistory().size();
        commands->page = nullptr;
        harness->page.reset();
        ASSERT_TRUE (allBoxesClosed());
        PopUpHarness::pump (50);

        EXPECT_EQ (controller().getSnapshots().size(), snapshots);
        EXPECT_EQ (controller().getHistory().size(), entries);
    }
}

TEST_F (PlayerPagePopUpsDisplay, ThePageKeysWorkAgainOnceABoxCloses)
{
    loadVideo();
    page().grabKeyboardFocus();
    ASSERT_TRUE (PopUpHarness::waitUntil ([this]
                                          { return page().hasKeyboardFocus (true); }));
    auto& timeline = page().getVideoPlayer().transport.timelineSlider;

    const struct
    {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    } cases[] = {
        { "export, Ctrl+E", [this]
          { PopUpHarness::click (page().getVideoPlayer().exportButton); },
          [this]
          { pressInBox (key ('e', juce::ModifierKeys::ctrlModifier)); } },
        { "history, Return", [this]
          { PopUpHarness::click (page().getHistoryButton()); },
          [this]
          { pressInBox (key (juce::KeyPress::returnKey)); } },
        { "volume, click outside", [&]
          { PopUpHarness::click (timeline.volumeButton); },
          [this]
          { PopUpHarness::click (page(), { 20, 20 }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        ASSERT_NE (waitForBox(), nullptr);
        c.close();
        ASSERT_TRUE (allBoxesClosed());

        const auto before = timeline.getValue();
        EXPECT_TRUE (PopUpHarness::waitUntil ([this]
                                              { return page().hasKeyboardFocus (true); }));
        EXPECT_TRUE (harness->press (key (juce::KeyPress::rightKey)));
        EXPECT_EQ (timeline.getValue(), before + 1.0);
    }
}
