// The editor page's package selector: the box over the dimmed page, package
// previews on the kernel's preview song, and the choice of a package.

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/PlayerPageHarness.h"
#include "support/PopUpHarness.h"
#include "ui/selector/AudioTrackSelectorPopUp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** The page with its protected pop-up launch opened up, to put another box
    beside the selector. */
struct PageWithPopUps final : public PlayerPage
{
    using PlayerPage::PlayerPage;
    using PlayerPage::showPopUp;
};

// A pop-up of a type other than the selector's, so that a dynamic_cast on a box's first child
// tells which of the two the box holds.
struct SmallPopUp final : public PopUpBase
{
    SmallPopUp()
        : PopUpBase ("Small")
    {
    }
};

// Fixture for the tests that need a display. A test gets a harness of its own from SetUp, loads a
// video where it needs one, opens the selector by a click and then polls: boxes, focus and row
// states may settle after the call that causes them, so the helpers wait for a state and do not
// read it once.
struct PlayerPageSelectorDisplay : public ::testing::Test
{
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so without a display the harness stays null and the test
        // body does not run. The check has to come before the harness is made.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        harness = std::make_unique<PlayerPageHarness>();
    }

    // Looks the page up anew at the call, so it follows a page that a test has put in the harness.
    // Once the harness's page is reset it must not be called.
    PlayerPage& page() { return *harness->page; }

    /** A project video of that length whose file does not exist: the song
        is made for its length without any extraction. */
    void loadVideo (double seconds)
    {
        // The length has to be in the backend before loadProjectVideo runs, as the load makes the
        // song for it.
        harness->backend->nextDuration = seconds;
        harness->controller.setVideoUrl (juce::URL (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("absent.mp4")));
        page().loadProjectVideo (false, true);
    }

    /** Opens the selector from the media selector's package button and
        waits until its box is on the screen; null when it never showed. */
    AudioTrackSelectorPopUp* openSelector()
    {
        PopUpHarness::click (page().getVideoPlayer().mediaSelector.vevirAzidavavButton);

        // The box may exist before it is on the screen, so both are waited for; positions and
        // focus read earlier would not be final.
        if (! PopUpHarness::waitUntil ([this]
                                       { return box() != nullptr && box()->isShowing(); }))
            return nullptr;

        // The pop-up is the box's first child. The cast also gives null when the box holds some
        // other pop-up, so a caller's null check covers both a box that did not show and a wrong
        // one.
        return dynamic_cast<AudioTrackSelectorPopUp*> (box()->getChildComponent (0));
    }

    // Asks the page afresh at each call, so the result changes as boxes open and close; null when
    // the page tracks no open box.
    juce::CallOutBox* box() { return dynamic_cast<juce::CallOutBox*> (page().getOpenCallOut()); }

    /** Waits until the selector's pop-up is gone and its close hook ran. */
    bool waitUntilClosed()
    {
        // Both halves are needed: the page's own flag, and the count of boxes, which would still
        // be 1 if a box stayed on the screen after the page had let go of it.
        return PopUpHarness::waitUntil ([this]
                                        { return ! page().isSelectorOpen() && PopUpHarness::countOpenBoxes() == 0; });
    }

    /** The length in samples of a preview song playing that file at the
        kernel's rate. */
    uint64_t fileLengthAtKernelRate (const std::string& path)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));

        // A fatal assertion cannot be used in a method that returns a value. The failure is
        // recorded and 0 returned, which the callers' own checks on the lengths then meet.
        if (reader == nullptr)
        {
            ADD_FAILURE() << "cannot read " << path;
            return 0;
        }

        // The length goes through seconds because file and kernel may differ in rate, and a part
        // of a sample counts as a whole one: 100000 samples at 44100 Hz last 2.2676 s, which at
        // 48000 Hz is 108843.5 and so 108844 samples.
        const auto seconds = static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
        return static_cast<uint64_t> (std::ceil (seconds * harness->kernel.getSampleRate()));
    }

    // 0 stands for a kernel that holds no preview song. A stopped preview keeps its song, so a
    // length above 0 does not mean that it is playing.
    uint64_t previewLength() const
    {
        const auto* song = harness->kernel.getPreviewSong();
        return song != nullptr ? song->getLength() : 0;
    }

    // Copies the points out, so that a result taken before a choice can be compared with the
    // waveform as it is afterwards.
    std::vector<float> musicWaveformPoints()
    {
        const auto& waveform = page().getVideoPlayer().transport.timelineSlider.scoreView.musicWaveform;
        return { waveform.getPoints(), waveform.getPoints() + waveform.getNumPoints() };
    }

    // Held by pointer so that a test can tear it down and build a fresh one between two cases.
    std::unique_ptr<PlayerPageHarness> harness;
};
} // namespace

// Needs no display, since selectorBoxBounds works on plain rectangles. The box is the content plus
// 6 px of border on each side, centred across the page, 20 px above its centre, then pushed into
// the work area. In the first case that is 972 x 812 at x = (1280 - 972) / 2 = 154 and y = 500 -
// 406 - 20 = 74. With the page at the top, y would be 400 - 406 - 20 = -26 and becomes 0.
TEST (PlayerPageSelectorBounds, CentredOnThePageAndKeptInTheWorkArea)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> page;
        // A size, not a position: x is the content's width and y its height, both without the
        // border.
        juce::Point<int> content;
        juce::Rectangle<int> workArea;
        juce::Rectangle<int> expected;
    };

    const Case cases[] = {
        { "room all round", { 0, 100, 1280, 800 }, { 960, 800 }, { 0, 0, 1280, 1024 }, { 154, 74, 972, 812 } },
        { "the page at the top: the box moves down", { 0, 0, 1280, 800 }, { 960, 800 }, { 0, 0, 1280, 1024 }, { 154, 0, 972, 812 } },
        { "a page on the second display", { 1920, 140, 1280, 800 }, { 960, 800 }, { 1920, 0, 1920, 1080 }, { 2074, 114, 972, 812 } },
        { "a page half off the left edge", { -500, 100, 1280, 800 }, { 960, 800 }, { 0, 0, 1280, 1024 }, { 0, 74, 972, 812 } },
        // A 1366 x 768 screen with a 40 px panel: the pop-up was shrunk to
        // 716 px, so the box fills the work area's height.
        { "a shrunk pop-up on a small screen", { 0, 0, 1366, 728 }, { 960, 716 }, { 0, 0, 1366, 728 }, { 197, 0, 972, 728 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bounds = PlayerPage::selectorBoxBounds (c.page, c.content, 6, c.workArea);
        EXPECT_EQ (bounds, c.expected);
        EXPECT_TRUE (c.workArea.contains (bounds));
    }
}

TEST_F (PlayerPageSelectorDisplay, OpensOnceCentredOverTheDimmedPageWithPlaybackHalted)
{
    // Puts the window's top at y = 100; the screen positions expected further down count from
    // there.
    harness->window.setTopLeftPosition (0, 100);
    loadVideo (15.0);

    // Not over a page that is not shown (the command can come from the
    // menu while another page is up).
    page().setVisible (false);
    // Called directly, as the menu's command does, because a hidden page has no button to click.
    page().vevirAzidavavRequested();
    EXPECT_FALSE (page().isSelectorOpen());
    EXPECT_EQ (PopUpHarness::countOpenBoxes(), 0);
    EXPECT_FALSE (page().getBlackOverlay().isVisible());
    page().setVisible (true);

    // Playback must really be running, in the kernel and in the backend, before the selector
    // opens; otherwise the checks that it was halted would pass without proving anything.
    page().getVideoPlayer().play();
    ASSERT_TRUE (PopUpHarness::waitUntil ([this]
                                          { return harness->kernel.isMusicPlaying(); }));
    ASSERT_TRUE (harness->backend->isPlaying());

    auto* selector = openSelector();
    ASSERT_NE (selector, nullptr);

    EXPECT_FALSE (harness->kernel.isMusicPlaying());
    EXPECT_FALSE (harness->backend->isPlaying());
    EXPECT_TRUE (page().isSelectorOpen());
    EXPECT_TRUE (page().getBlackOverlay().isVisible());

    // 960 wide (the box's arrow is 0: nothing sticks out of the border),
    // centred on the page, in the page's look. The box keeps inside the
    // 1280 x 800 window: the pop-up gives up the 12 px of height that its
    // border takes, and the box sits at the window's top instead of 20 px
    // above the page's centre.
    EXPECT_EQ (selector->getWidth(), PlayerPage::selectorWidth);
    EXPECT_EQ (selector->getHeight(), 800 - 12);
    // The box is 972 x 800. Set 20 px above the page's centre its top would be 500 - 400 - 20 =
    // 80, which is above the window's top at 100, so it moves down to 100. Inside the 6 px border
    // the pop-up then starts at y = 106 and at x = 154 + 6 = 160.
    EXPECT_EQ (selector->getScreenBounds(), juce::Rectangle<int> (160, 106, 960, 788));
    EXPECT_TRUE (harness->window.getScreenBounds().contains (box()->getScreenBounds()));
    EXPECT_EQ (box()->getScreenBounds(), selector->getScreenBounds().expanded (6));
    // Compares addresses: the box must use the page's own look-and-feel object, not an equal one.
    EXPECT_EQ (&box()->getLookAndFeel(), &page().getLookAndFeel());
    EXPECT_EQ (selector->getFilteredPackages().size(), harness->catalogue.catalogue.packages().size());
    EXPECT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return selector->hasKeyboardFocus (true); }));

    // A second request, from the button or the command, leaves the one box.
    auto* first = box();
    page().vevirAzidavavRequested();
    // Gives a second box the time to appear, so that the count is not taken too early.
    PopUpHarness::pump (50);
    EXPECT_EQ (box(), first);
    EXPECT_EQ (PopUpHarness::countOpenBoxes(), 1);
}

TEST_F (PlayerPageSelectorDisplay, OneBoxAtATimeBesideThePagesOtherPopUps)
{
    // The page rebuilt as the harness builds it, with showPopUp reachable.
    harness->page.reset();
    PlayerPage::Parts parts;
    parts.videoBackend = std::make_unique<FakeVideoBackend>();
    auto opened = std::make_unique<PageWithPopUps> (harness.get(), &harness->catalogue.assets, &harness->kernel, &harness->controller,
                                                    nullptr, &harness->settings, &harness->account, std::move (parts));
    // Taken before ownership moves to the harness. The move hands over the pointer and leaves the
    // page where it is, so the reference stays good and keeps the derived type, through which
    // showPopUp can be reached.
    auto& withPopUps = *opened;
    harness->page = std::move (opened);
    withPopUps.setBounds (harness->window.getLocalBounds());
    harness->window.addAndMakeVisible (withPopUps);

    juce::StringArray closed;
    withPopUps.showPopUp (std::make_unique<SmallPopUp>(), &withPopUps.getHistoryButton(), 200, [&]
                          { closed.add ("small"); });
    ASSERT_NE (box(), nullptr);

    withPopUps.vevirAzidavavRequested();
    // Waits for the small pop-up's close callback as well as for the count: one box is open both
    // before and after the exchange, so the count alone would not show that it took place.
    ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return closed.contains ("small") && PopUpHarness::countOpenBoxes() == 1; }));
    ASSERT_NE (box(), nullptr);
    EXPECT_NE (dynamic_cast<AudioTrackSelectorPopUp*> (box()->getChildComponent (0)), nullptr);
    EXPECT_TRUE (withPopUps.isSelectorOpen());

    // A pop-up opened over the selector closes it, veil and all.
    withPopUps.showPopUp (std::make_unique<SmallPopUp>(), &withPopUps.getHistoryButton(), 200, [&]
                          { closed.add ("again"); });
    // waitUntilClosed would not do here, as it waits for no boxes at all, and the newer one stays
    // open.
    EXPECT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return ! withPopUps.isSelectorOpen() && PopUpHarness::countOpenBoxes() == 1; }));
    EXPECT_FALSE (withPopUps.getBlackOverlay().isVisible());
    EXPECT_NE (dynamic_cast<SmallPopUp*> (box()->getChildComponent (0)), nullptr) << "the newer box stays tracked";
}

TEST_F (PlayerPageSelectorDisplay, APreviewLastsAsItsFileOrThirtyTwoBeatsOfItsTempo)
{
    loadVideo (15.0);
    auto* selector = openSelector();
    ASSERT_NE (selector, nullptr);
    const auto rate = harness->kernel.getSampleRate();

    struct Case
    {
        int tempo;
        bool withFile;
    };

    // The tempos 90 and 128 come twice, with and without the file, so the same package has to give
    // two lengths by the two rules.
    const Case cases[] = { { 90, true }, { 128, true }, { 90, false }, { 120, false }, { 128, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tempo) + (c.withFile ? " bpm, preview file" : " bpm, no preview file"));
        auto& package = harness->catalogue.packageWithTempo (c.tempo);
        ASSERT_NE (package.preview, nullptr);
        // A copy, kept so that the path can be put back after the toggle. The catalogue is shared
        // by the cases, and a later one with the same package starts from its file.
        const auto path = package.preview->localPath;

        if (! c.withFile)
            package.preview->localPath.clear();

        // 32 beats at 120 bpm last 60 / 120 * 32 = 16 s, which is 768000 samples at 48000 Hz; at
        // 128 bpm they last 15 s.
        const auto expected = c.withFile ? fileLengthAtKernelRate (path)
                                         : static_cast<uint64_t> (std::ceil (60.0 / c.tempo * 32.0 * rate));
        selector->togglePreview (&package);
        package.preview->localPath = path;

        EXPECT_TRUE (harness->kernel.isPreviewPlaying());
        // An unreadable file gives 0, and so does a kernel without a preview song. The comparison
        // of lengths would then hold for two failures.
        EXPECT_GT (expected, 0u);
        EXPECT_EQ (previewLength(), expected);
        EXPECT_EQ (harness->kernel.getPreviewSong()->getPlayhead(), 0) << "from its start";

        // Ends the preview, so that the next case's toggle starts one from rest.
        page().stopPreview();
    }
}

TEST_F (PlayerPageSelectorDisplay, PreviewsStartStopAndSwitchAndNeverTouchTheProject)
{
    loadVideo (15.0);
    auto* selector = openSelector();
    ASSERT_NE (selector, nullptr);

    auto& kernel = harness->kernel;
    // The project's state before the first preview, compared again at the end: selection, package
    // id and history must come through the previews unchanged.
    auto* selected = harness->catalogue.assets.selectedPackage;
    const auto history = harness->historyTypes();
    const auto packageId = harness->controller.getPackageId();
    auto& ninety = harness->catalogue.packageWithTempo (90);
    auto& fast = harness->catalogue.packageWithTempo (128);
    const auto ninetyLength = fileLengthAtKernelRate (ninety.preview->localPath);
    const auto fastLength = fileLengthAtKernelRate (fast.preview->localPath);
    ASSERT_NE (ninetyLength, fastLength) << "the switch must show in the length";

    auto* ninetyRow = selector->findRowFor (&ninety);
    auto* fastRow = selector->findRowFor (&fast);
    ASSERT_NE (ninetyRow, nullptr);
    ASSERT_NE (fastRow, nullptr);

    // Single clicks on the rows, a second apart (closer ones choose).
    struct Step
    {
        const char* name;
        AudioTrackItem* row;
        bool playing;
        uint64_t length;
    };

    // The steps build on one another and must keep their order. The second expects the length of
    // the 90 bpm song although nothing plays, because stopping leaves the song in the kernel.
    const Step steps[] = {
        { "90 starts", ninetyRow, true, ninetyLength },
        { "90 again stops", ninetyRow, false, ninetyLength },
        { "90 once more starts again", ninetyRow, true, ninetyLength },
        { "128 takes over", fastRow, true, fastLength },
    };

    juce::uint32 now = 10000;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        // The click's time is passed in, so no real second has to go by: the steps run at 11000,
        // 12000, 13000 and 14000. At 100 apart, two clicks on a row would choose its package and
        // close the box.
        step.row->rowClickedAt (now += 1000);
        // The kernel changes within the click itself and is read at once; the row's own state is
        // waited for.
        EXPECT_EQ (kernel.isPreviewPlaying(), step.playing);
        EXPECT_EQ (previewLength(), step.length);

        // The rows follow the kernel within their timer's period.
        EXPECT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return step.row->isPlaying() == step.playing; }));
    }

    EXPECT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return ! ninetyRow->isPlaying(); }))
        << "the row whose preview was replaced shows it stopped";

    // A request without a package leaves the preview playing.
    page().previewPackage (nullptr);
    EXPECT_TRUE (kernel.isPreviewPlaying());

    // Starting the video ends the preview.
    page().getVideoPlayer().play();
    EXPECT_TRUE (PopUpHarness::waitUntil ([&]
                                          { return ! kernel.isPreviewPlaying(); }));
    page().stopPlayback();

    EXPECT_EQ (harness->catalogue.assets.selectedPackage, selected);
    EXPECT_EQ (harness->controller.getPackageId(), packageId);
    EXPECT_EQ (harness->historyTypes(), history);
    EXPECT_TRUE (page().isSelectorOpen());
}

TEST_F (PlayerPageSelectorDisplay, ChoosingAPackageRearrangesTheSongOnceAndClosesTheBox)
{
    struct Case
    {
        const char* name;
        int tempo;
        bool changes;
    };

    const Case cases[] = {
        { "another package", 90, true },
        { "the package already selected", 120, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The old harness goes before the new one is built; a plain assignment would have both
        // alive for a moment. The fresh start also matters to the second case, which needs 120 to
        // be the selected package after the first has chosen 90.
        harness.reset();
        harness = std::make_unique<PlayerPageHarness>();
        loadVideo (15.0);

        auto* selector = openSelector();
        ASSERT_NE (selector, nullptr);

        auto& package = harness->catalogue.packageWithTempo (c.tempo);
        auto* before = harness->catalogue.assets.selectedPackage;
        const auto history = harness->historyTypes();
        const auto* song = harness->kernel.getMusicSong();
        const auto points = musicWaveformPoints();

        // Plays 128, which neither case chooses, so a preview from another row is already running
        // when the choice is made.
        selector->togglePreview (&harness->catalogue.packageWithTempo (128));
        ASSERT_TRUE (harness->kernel.isPreviewPlaying());

        // A double click on the package's row (its first click previews).
        auto* row = selector->findRowFor (&package);
        ASSERT_NE (row, nullptr);
        row->rowClickedAt (20000);
        row->rowClickedAt (20100);
        EXPECT_TRUE (waitUntilClosed());
        EXPECT_FALSE (harness->kernel.isPreviewPlaying());
        EXPECT_FALSE (page().getBlackOverlay().isVisible());

        if (c.changes)
        {
            EXPECT_EQ (harness->catalogue.assets.selectedPackage, &package);
            EXPECT_EQ (harness->controller.getPackageId(), package.id);
            ASSERT_NE (harness->kernel.getMusicSong(), nullptr);
            EXPECT_EQ (harness->kernel.getMusicSong()->getBpm(), package.tempo);
            EXPECT_EQ (page().getPackageName(), juce::String (package.name));

            // The old history plus one entry, compared as a whole, so a second entry or one of
            // another type fails as well.
            auto expected = history;
            expected.push_back (HistoryActionType::SelectAudioTrack);
            EXPECT_EQ (harness->historyTypes(), expected);
            EXPECT_NE (musicWaveformPoints(), points) << "the lanes show the new music";
        }
        else
        {
            EXPECT_EQ (harness->catalogue.assets.selectedPackage, before);
            EXPECT_EQ (harness->historyTypes(), history);
            // The same address as before: choosing the selected package again must not remake the
            // song.
            EXPECT_EQ (harness->kernel.getMusicSong(), song);
            EXPECT_EQ (musicWaveformPoints(), points);
        }
    }
}

TEST_F (PlayerPageSelectorDisplay, ClosingStopsThePreviewLiftsTheVeilAndGivesTheKeysBack)
{
    struct Case
    {
        const char* name;
        std::function<void (AudioTrackSelectorPopUp&, juce::CallOutBox&)> close;
    };

    // Three ways out that must end alike. The key press goes in through the box's own native
    // window, as the box is not a child of the page.
    const Case cases[] = {
        { "Ctrl+U", [] (AudioTrackSelectorPopUp&, juce::CallOutBox& b)
          { b.getPeer()->handleKeyPress (juce::KeyPress ('u', juce::ModifierKeys::ctrlModifier, 0)); } },
        { "the close button", [] (AudioTrackSelectorPopUp& s, juce::CallOutBox&)
          { PopUpHarness::click (s.getCloseButton()); } },
        { "a click on the page", [this] (AudioTrackSelectorPopUp&, juce::CallOutBox&)
          {
              // The box asks the pointer itself where the click was.
              auto& player = page().getVideoPlayer();
              // The point has to lie beside the box, near the player's lower left corner; a click
              // inside the box would not be one on the page.
              juce::Desktop::setMousePosition (player.localPointToGlobal (juce::Point<int> (20, 780)));
              PopUpHarness::click (player, { 20, 780 });
          } },
    };

    loadVideo (15.0);

    // The same page serves all the cases, so from the second round on, opening the selector also
    // shows that the close before it left the page able to do so.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* selector = openSelector();
        ASSERT_NE (selector, nullptr);
        // The focus must have reached the selector first: Ctrl+U needs it there, and the last
        // check shows the keys coming back only if they had left the page.
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return selector->hasKeyboardFocus (true); }));
        selector->togglePreview (&harness->catalogue.packageWithTempo (90));
        ASSERT_TRUE (harness->kernel.isPreviewPlaying());

        c.close (*selector, *box());
        // Fatal, because the next round's click has to find no box open.
        ASSERT_TRUE (waitUntilClosed());
        EXPECT_FALSE (harness->kernel.isPreviewPlaying());
        EXPECT_FALSE (page().getBlackOverlay().isVisible());
        EXPECT_EQ (page().getOpenCallOut(), nullptr);
        EXPECT_TRUE (PopUpHarness::waitUntil ([this]
                                              { return page().hasKeyboardFocus (true); }));
    }
}

TEST_F (PlayerPageSelectorDisplay, AGoingPageDropsItsPreviewAndItsBox)
{
    loadVideo (15.0);
    auto* selector = openSelector();
    ASSERT_NE (selector, nullptr);

    // A generated preview renders from the page's preview score again when
    // the output rate changes; the kernel outlives the page.
    auto& package = harness->catalogue.packageWithTempo (90);
    package.preview->localPath.clear();
    selector->togglePreview (&package);
    ASSERT_GT (previewLength(), 0u);

    // Destroys the page while its box is open and its preview plays. From here on neither page()
    // nor the selector may be used, so the checks go through the kernel and the count of boxes.
    harness->page.reset();
    EXPECT_FALSE (harness->kernel.isPreviewPlaying());
    EXPECT_EQ (previewLength(), 0u);
    EXPECT_TRUE (PopUpHarness::waitUntil ([]
                                          { return PopUpHarness::countOpenBoxes() == 0; }));

    // Picks whichever rate the kernel does not have, so that the format really changes: 48000
    // becomes 44100, and another rate becomes 48000.
    harness->kernel.setFormat (2, harness->kernel.getSampleRate() == 48000.0 ? 44100.0 : 48000.0);
    // Lets work that the change may have queued run, so that a preview rendered late would show in
    // the length.
    PopUpHarness::pump (50);
    EXPECT_EQ (previewLength(), 0u);
}

TEST_F (PlayerPageSelectorDisplay, GalleryOfTheEditorWithTheSelectorOpen)
{
    loadVideo (30.0);
    auto* selector = openSelector();
    ASSERT_NE (selector, nullptr);
    auto* row = selector->findRowFor (&harness->catalogue.packageWithTempo (90));
    ASSERT_NE (row, nullptr);
    row->rowClicked();
    // Gives the row's timer time to pick up the preview before the picture is taken.
    PopUpHarness::pump (100);

    // The box is a window of its own: painted over the page where it is.
    auto image = page().createComponentSnapshot (page().getLocalBounds(), true, 1.0f);
    {
        // The inner block ends the Graphics object's life, and with it the drawing, before the
        // image is saved.
        juce::Graphics g (image);
        // Both positions are taken on the screen, since the box has no position within the page;
        // their difference is where it belongs in the page's picture.
        const auto offset = box()->getScreenPosition() - page().getScreenPosition();
        g.drawImageAt (box()->createComponentSnapshot (box()->getLocalBounds(), true, 1.0f), offset.x, offset.y);
    }

    gallery::save ("page-editor-selector-open", image);
    EXPECT_EQ (image.getWidth(), 1280);
    EXPECT_EQ (image.getHeight(), 800);
}
