// The editor page's structure, keys and the handling of the kernel's
// reports, on the test's display with a fake video backend.

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MediaFixtures.h"
#include "support/PlayerPageHarness.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

namespace
{
struct PlayerPageDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        harness = std::make_unique<PlayerPageHarness>();
    }

    /** A project video of that length whose file does not exist: the song is
        made for its length without any extraction. */
    void loadVideo (double seconds)
    {
        harness->backend->nextDuration = seconds;
        harness->controller.setVideoUrl (juce::URL (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("absent.mp4")));
        harness->page->loadProjectVideo (false, true);
    }

    static juce::KeyPress key (int code, juce::ModifierKeys modifiers = {})
    {
        return { code, modifiers, 0 };
    }

    std::unique_ptr<PlayerPageHarness> harness;
};
} // namespace

TEST_F (PlayerPageDisplay, ChildrenLayoutAndKernelDelegate)
{
    auto& page = *harness->page;

    ASSERT_EQ (harness->kernel.delegate, &page);

    // From the back: background, logo, then the page's own children; the
    // veil lies under the two buttons and the flash over everything.
    const auto indexOf = [&page] (juce::Component& c)
    { return page.getIndexOfChildComponent (&c); };
    EXPECT_LT (indexOf (page.getVideoPlayer()), indexOf (page.getBlackOverlay()));
    EXPECT_LT (indexOf (page.getBlackOverlay()), indexOf (page.getHistoryButton()));
    EXPECT_LT (indexOf (page.getBlackOverlay()), indexOf (page.getSnapshotButton()));
    EXPECT_EQ (indexOf (page.getFlashOverlay()), page.getNumChildComponents() - 1);
    EXPECT_FALSE (page.getBlackOverlay().isVisible());
    EXPECT_FALSE (page.getFlashOverlay().isVisible());

    EXPECT_EQ (page.getVideoPlayer().getBounds(), page.getLocalBounds());
    EXPECT_EQ (page.getBlackOverlay().getBounds(), page.getLocalBounds());
    EXPECT_EQ (page.getFlashOverlay().getBounds(), page.getLocalBounds());

    // Both 50 x 25 at the right end of the Play/Pause row, 16 px apart.
    const auto& play = page.getVideoPlayer().playPauseButton;
    const auto cy = static_cast<int> (static_cast<float> (play.getHeight() / 2 + play.getY()) - 12.5f);
    EXPECT_EQ (page.getHistoryButton().getBounds(), juce::Rectangle<int> (1280 - 66, cy, 50, 25));
    EXPECT_EQ (page.getSnapshotButton().getBounds(), juce::Rectangle<int> (1280 - 132, cy, 50, 25));
    EXPECT_EQ (page.getHistoryButton().getEdgeIndent(), 5);
    EXPECT_FALSE (page.getHistoryButton().getWantsKeyboardFocus());
    EXPECT_FALSE (page.getSnapshotButton().getWantsKeyboardFocus());

    // Shown over the page, the veil darkens the video area but not the buttons.
    page.getBlackOverlay().setVisible (true);
    EXPECT_EQ (page.getComponentAt (page.getHistoryButton().getBounds().getCentre()), &page.getHistoryButton());
    page.getBlackOverlay().setVisible (false);

    harness->page.reset();
    EXPECT_EQ (harness->kernel.delegate, nullptr);
}

TEST_F (PlayerPageDisplay, KeysOfTheEditor)
{
    auto& page = *harness->page;
    auto& player = page.getVideoPlayer();
    auto& slider = player.transport.timelineSlider;

    // Before any video: no section is under the playhead, Right stays at 0.
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::backspaceKey), &page));
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::rightKey), &page));
    harness->waitUntil ([]
                        { return true; },
                        50);
    EXPECT_EQ (slider.getValue(), 0.0);

    const auto superUser = juce::ModifierKeys::ctrlModifier;
    struct KCase
    {
        const char* name;
        juce::ModifierKeys modifiers;
        bool superUser;
        bool used;
    };

    const KCase kCases[] = {
        { "Ctrl+K, super user", superUser, true, true },
        { "Ctrl+K, other user", superUser, false, false },
        { "Ctrl+Shift+K, super user", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier), true, false },
        { "K alone, super user", {}, true, false },
    };

    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        harness->account.isSuperUser = c.superUser;
        const auto shown = player.getDebugView().isVisible();
        EXPECT_EQ (page.keyPressed (key ('K', c.modifiers), &page), c.used);
        EXPECT_EQ (player.getDebugView().isVisible(), c.used ? ! shown : shown);
    }

    loadVideo (15.0);
    const auto entries = harness->controller.getHistory().size();

    // Up six times at the first section: back to its type, one entry a press.
    const auto firstType = harness->controller.getSection (0)->type;

    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::upKey), &page));

    EXPECT_EQ (harness->controller.getSection (0)->type, firstType);
    EXPECT_EQ (harness->controller.getHistory().size(), entries + 6);

    for (size_t i = entries; i < harness->controller.getHistory().size(); ++i)
        EXPECT_EQ (harness->controller.getHistory()[i].getType(), HistoryActionType::ChangeSectionType);

    // Down wraps from Start to Silence.
    ASSERT_EQ (harness->controller.getSection (0)->type, Start);
    EXPECT_TRUE (page.keyPressed (key (juce::KeyPress::downKey), &page));
    EXPECT_EQ (harness->controller.getSection (0)->type, Silence);

    // Modified arrows are not the page's.
    EXPECT_FALSE (page.keyPressed (key (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier), &page));
    EXPECT_FALSE (page.keyPressed (key ('x'), &page));

    struct Seek
    {
        const char* name;
        double from;
        int keyCode;
        double expected;
    };

    const Seek seeks[] = {
        { "Left at 0.4 s", 0.4, juce::KeyPress::leftKey, 0.0 },
        { "Left at 5 s", 5.0, juce::KeyPress::leftKey, 4.0 },
        { "Right at 7 s", 7.0, juce::KeyPress::rightKey, 8.0 },
        { "Right near the end", 14.5, juce::KeyPress::rightKey, 15.0 },
    };

    for (const auto& s : seeks)
    {
        SCOPED_TRACE (s.name);
        slider.setValue (s.from, juce::dontSendNotification);
        EXPECT_TRUE (page.keyPressed (key (s.keyCode), &page));
        EXPECT_DOUBLE_EQ (slider.getValue(), s.expected);

        // The slider's change moves the video at once, as a drag does; the
        // player's timer then keeps the slider there.
        EXPECT_EQ (harness->backend->getPlayPosition(), s.expected);
        harness->waitUntil ([]
                            { return false; },
                            50);
        EXPECT_DOUBLE_EQ (slider.getValue(), s.expected);
    }
}

TEST_F (PlayerPageDisplay, RendersRefreshTheWaveformsAndRecordTheirEvent)
{
    auto& page = *harness->page;

    // Without a music song a report changes nothing and throws nothing.
    ASSERT_EQ (harness->kernel.getMusicSong(), nullptr);
    page.trackChanged (0, 5);
    EXPECT_TRUE (harness->controller.getHistory().empty());

    loadVideo (15.0);
    const auto entries = harness->controller.getHistory().size();
    ASSERT_GT (entries, 0u);

    page.trackChanged (0, 0);
    EXPECT_EQ (harness->controller.getHistory().size(), entries);

    page.trackChanged (0, static_cast<int> (HistoryActionType::Reshuffle));
    ASSERT_EQ (harness->controller.getHistory().size(), entries + 1);
    EXPECT_EQ (harness->controller.getHistory().back().getType(), HistoryActionType::Reshuffle);

    // A render of the video's sound track shows its strip's caption only
    // when the track has a length: a project without a video has an empty
    // song.
    auto& caption = page.getVideoPlayer().transport.timelineSlider.scoreWaveform.captionLabel;
    page.trackChanged (1, 0);
    EXPECT_TRUE (caption.isVisible());

    harness->controller.setVideoUrl (juce::URL());
    page.loadProjectVideo (false, false);
    ASSERT_EQ (harness->kernel.getMusicLength(), 0u);
    const float sound[] = { 0.5f, -0.5f };
    page.getVideoPlayer().setTrackSamples (1, sound, 2);
    ASSERT_TRUE (caption.isVisible());

    page.trackChanged (1, 0);
    EXPECT_FALSE (caption.isVisible());
}

TEST_F (PlayerPageDisplay, TheIconButtonsLeaveTheFocusWithThePage)
{
    auto& page = *harness->page;
    page.grabKeyboardFocus();
    ASSERT_TRUE (harness->waitUntil ([&]
                                     { return page.hasKeyboardFocus (true); },
                                     60000));

    for (auto* button : { &page.getHistoryButton(), &page.getSnapshotButton() })
    {
        SCOPED_TRACE (button == &page.getHistoryButton() ? "history" : "snapshot");
        // Counted only: what the buttons open (pop-ups, which take the
        // focus into their boxes) is tested with the pop-ups.
        int clicks = 0;
        const auto original = button->onClick;
        button->onClick = [&]
        { ++clicks; };

        PopUpHarness::click (*button);
        ASSERT_TRUE (harness->waitUntil ([&]
                                         { return clicks == 1; },
                                         60000));
        EXPECT_TRUE (page.hasKeyboardFocus (true));

        harness->press (key (juce::KeyPress::returnKey));
        harness->waitUntil ([]
                            { return false; },
                            50);
        EXPECT_EQ (clicks, 1) << "Return does not press the button again";
        button->onClick = original;
    }
}

TEST_F (PlayerPageDisplay, GalleryOfTheEditorWithFiveSections)
{
    // A minute of video with its own sound: five sections, the music in the
    // lanes and the video's sound in the strip under them; the real video
    // component shows its first picture.
    PlayerPageHarness::Options options;
    options.realVideo = true;
    harness = std::make_unique<PlayerPageHarness> (options);

    testmedia::MediaSpec spec;
    spec.audioCodec = "aac";
    spec.seconds = 60.0;
    const auto clip = testmedia::makeScratchFolder().getChildFile ("beach.mp4");
    ASSERT_TRUE (testmedia::makeMedia (clip, spec));
    ASSERT_TRUE (harness->importVideo (clip, 60.0));
    ASSERT_EQ (harness->controller.getNumSections(), 5);

    harness->waitUntil ([]
                        { return false; },
                        300);
    const auto image = gallery::saveComponent ("page-editor-five-sections", *harness->page);
    EXPECT_EQ (image.getWidth(), 1280);
    EXPECT_EQ (image.getHeight(), 800);

    // The video's picture fills its area (the test pattern is bright).
    const auto video = harness->page->getVideoPlayer().getVideo().getBounds().getCentre();
    EXPECT_GT (image.getPixelAt (video.x, video.y).getBrightness(), 0.2f);

    // The dimmed page of an open package selector keeps its two buttons lit.
    harness->page->getBlackOverlay().setVisible (true);
    gallery::saveComponent ("page-editor-dimmed", *harness->page);
    harness->page->getBlackOverlay().setVisible (false);

    // The diagnostic panel of a clicked section, under the two buttons.
    auto& player = harness->page->getVideoPlayer();
    auto& views = player.transport.timelineSlider.scoreView.getSectionViews();
    ASSERT_FALSE (views.empty());
    player.sectionClicked (views[2].get());
    harness->page->dismissPopUp();
    player.toggleDebugView();
    ASSERT_TRUE (player.getDebugView().isVisible());
    EXPECT_TRUE (player.getDebugView().getEditor().getText().startsWith ("Climax\nPart : "));
    gallery::saveComponent ("page-editor-debug-view", *harness->page);
    player.toggleDebugView();
}
