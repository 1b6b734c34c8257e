/*
 * Drives a transport bar with synthetic mouse events and direct calls, then compares bounds, label
 * text and the calls a recording delegate received. The fixture is built anew for each test, so
 * the project, slider value and recorded calls carry over between the rows of one table but not
 * between tests. The slider works in seconds and the project in beats; at the fixture's 120 bpm a
 * beat is half a second, so the 64-second video spans 128 beats. The last test saves a picture
 * instead of comparing values.
 */
#include "ui/editor/TransportComponent.h"

#include "support/AppLook.h"
#include "support/EditorFixtures.h"
#include "support/Gallery.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

using namespace editortest;

namespace
{
using Bounds = juce::Rectangle<int>;

/** A 1280 x 200 transport (as in a 1280-px player) over the five-section
    project: a 64-second video at 120 bpm. */
struct TransportFixture : public ::testing::Test
{
    // The project is filled before the section views are built from it, and tempo and length are
    // applied last, when those views exist. The table of section splits further down repeats this
    // order for each row.
    TransportFixture()
    {
        fiveSectionProject (controller);
        transport.setSize (1280, 200);
        transport.setLength (64.0);
        transport.rebuildSectionViews();
        transport.setTempoAndLength (120.0, 64.0);
    }

    TimelineSlider& slider() { return transport.timelineSlider; }

    /** A press, an optional drag and a release on the slider, through the
        slider's own mouse handling. */
    void dragSlider (float fromX, float toX)
    {
        slider().mouseDown (mouseEventAt (slider(), { fromX, 180.0f }));

        // Equal positions send no drag event, so a plain click is a press and a release on the
        // same spot.
        if (toX != fromX)
            slider().mouseDrag (mouseEventAt (slider(), { toX, 180.0f }));

        slider().mouseUp (mouseEventAt (slider(), { toX, 180.0f }));
    }

    // Members are destroyed in reverse order: the transport goes first, while the delegate and
    // controller it was given pointers to, and the look it is drawn with, still exist.
    ScopedAppLook appLook;
    ProjectDataController controller{ nullptr };
    RecordingTransportDelegate delegate;
    TransportComponent transport{ &delegate, &controller };
};
} // namespace

TEST_F (TransportFixture, LayoutOfSliderAndAddButton)
{
    // The slider ends at 12 + 1222 = 1234; the button starts 6 px later and ends at 1268, which
    // leaves 12 px free at either end.
    EXPECT_EQ (slider().getBounds(), Bounds (12, 0, 1222, 200));
    EXPECT_EQ (transport.addSectionButton.getBounds(), Bounds (1240, 28, 28, 84));
    EXPECT_EQ (transport.addSectionButton.getButtonText(), "+");
    EXPECT_FALSE (transport.addSectionButton.getWantsKeyboardFocus());
    EXPECT_FALSE (transport.addSectionButton.getMouseClickGrabsKeyboardFocus());
    EXPECT_FALSE (transport.timeLabel.isVisible());
    EXPECT_EQ (transport.timeLabel.getText(), "00:00:00");
    EXPECT_NE (dynamic_cast<TimelineSliderLookAndFeel*> (&slider().getLookAndFeel()), nullptr);
}

TEST_F (TransportFixture, TimeLabelTextAndPlaceAboveThePlayhead)
{
    // The text is minutes, seconds and hundredths. Hundredths are cut, not rounded, so 59.999
    // stays below the full minute, and minutes run on past 60 into three digits: 6000 s is 100
    // minutes.
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        { 0.0, "00:00:00" },
        { 59.999, "00:59:99" },
        { 3600.0, "60:00:00" },
        { 6000.0, "100:00:00" },
        { 75.5, "01:15:50" },
    };

    for (const auto& c : cases)
    {
        transport.updateTimeLabel (c.seconds, true);
        EXPECT_EQ (transport.timeLabel.getText(), c.text) << c.seconds;
    }

    // Centred on the time: x = seconds / maximum x slider width + slider x - 26.
    transport.updateTimeLabel (32.0, true);
    // 32 / 64 x 1222 + 12 - 26 = 597, where 26 is half the label's width. At time 0 the same sum
    // gives -14, so the label is not clamped to the transport's left edge.
    EXPECT_EQ (transport.timeLabel.getBounds(), Bounds (597, 177, 52, 14));
    EXPECT_TRUE (transport.timeLabel.isVisible());
    transport.updateTimeLabel (0.0, false);
    EXPECT_EQ (transport.timeLabel.getBounds(), Bounds (-14, 177, 52, 14));
    EXPECT_FALSE (transport.timeLabel.isVisible());

    // A boundary drag shows its snapped time.
    transport.showTimeLabel (scoreTimeFromBeats (36), true);
    // Beat 36 at half a second per beat is 18 s.
    EXPECT_EQ (transport.timeLabel.getText(), "00:18:00");
    EXPECT_TRUE (transport.timeLabel.isVisible());
    transport.showTimeLabel (scoreTimeFromBeats (36), false);
    EXPECT_FALSE (transport.timeLabel.isVisible());
}

TEST_F (TransportFixture, SliderDragsPauseSeekAndResumeOnlyWhatPlayed)
{
    const struct
    {
        bool playing;
        std::vector<std::string> calls;
    } cases[] = {
        { true, { "pause", "seek 16.0000", "seek 32.0000", "play" } },
        { false, { "pause", "seek 16.0000", "seek 32.0000" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.playing ? "playing" : "paused");
        // The row before left the slider at 32 s, so it is put back without a notification. The
        // calls are cleared after setPlaying, so the list holds those of the drag alone.
        slider().setValue (0.0, juce::dontSendNotification);
        transport.setPlaying (c.playing);
        delegate.clear();

        // From a quarter to the middle of the 1222-px slider.
        dragSlider (305.5f, 611.0f);
        // 305.5 / 1222 is a quarter of 64 s, hence the seek to 16 on the press; 611 / 1222 is
        // half, hence 32 on the drag. The release adds no seek, just play if the transport was
        // playing before.
        EXPECT_EQ (delegate.calls, c.calls);
        EXPECT_FALSE (slider().isDragging());
        EXPECT_FALSE (transport.timeLabel.isVisible());
    }

    // A click without a drag seeks once and hides the label at the end.
    transport.setPlaying (false);
    delegate.clear();
    dragSlider (916.5f, 916.5f);
    // 916.5 / 1222 is three quarters of 64 s, which is 48.
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "pause", "seek 48.0000" }));
    EXPECT_FALSE (transport.timeLabel.isVisible());
}

TEST_F (TransportFixture, PositionUpdatesWaitWhileTheUserHoldsTheSlider)
{
    transport.setPosition (16.0);
    EXPECT_EQ (slider().getValue(), 16.0);
    // A quarter of 1222 is 305.5, cut to 305; the thumb's left edge lies 7 px before that point.
    EXPECT_EQ (slider().thumb.getX(), 305 - 7);

    slider().mouseDown (mouseEventAt (slider(), { 611.0f, 180.0f }));
    EXPECT_TRUE (slider().isDragging());
    // The press has already moved the slider to 32 s, so this update must not pull it to 48. It is
    // not made up for later either: the position is sent again after the release.
    transport.setPosition (48.0);
    EXPECT_EQ (slider().getValue(), 32.0);
    EXPECT_EQ (slider().thumb.getX(), 611 - 7);
    slider().mouseUp (mouseEventAt (slider(), { 611.0f, 180.0f }));

    transport.setPosition (48.0);
    EXPECT_EQ (slider().getValue(), 48.0);
}

TEST_F (TransportFixture, AddingASectionSplitsTheOneUnderThePlayhead)
{
    // Starts and results are in beats, playheads in seconds. 30 s is beat 60, inside 48 to 80, so
    // the new section begins at the midpoint 64. 60 s is beat 120 in the last section, which ends
    // with the video at beat 128: (112 + 128) / 2 = 120. From 125 just 3 beats remain and nothing
    // is added; from 124 there are 4, and the split lands on 126.
    const struct
    {
        const char* name;
        std::initializer_list<int> starts;
        double length; // of the transport; 0 is no video
        bool playing;
        double playhead;
        std::vector<std::string> calls;
        std::vector<double> result;
    } cases[] = {
        { "no video", { 0, 16, 48, 80, 112 }, 0.0, false, 30.0, {}, { 0, 16, 48, 80, 112 } },
        { "middle section", { 0, 16, 48, 80, 112 }, 64.0, false, 30.0, { "added" }, { 0, 16, 48, 64, 80, 112 } },
        { "playing video pauses first", { 0, 16, 48, 80, 112 }, 64.0, true, 30.0, { "togglePlayPause", "added" }, { 0, 16, 48, 64, 80, 112 } },
        { "last section splits towards the video's end", { 0, 16, 48, 80, 112 }, 64.0, false, 60.0, { "added" }, { 0, 16, 48, 80, 112, 120 } },
        { "too short to split", { 0, 16, 48, 80, 125 }, 64.0, false, 63.0, {}, { 0, 16, 48, 80, 125 } },
        { "just long enough", { 0, 16, 48, 80, 124 }, 64.0, false, 63.0, { "added" }, { 0, 16, 48, 80, 124, 126 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A split changes the project, so each row starts from a fresh one before its own starts
        // are set.
        fiveSectionProject (controller);
        setSectionStarts (controller, c.starts);
        // This length is the one difference between the first two rows; the tempo call below
        // passes 64 s in both.
        transport.setLength (c.length);
        transport.rebuildSectionViews();
        transport.setTempoAndLength (120.0, 64.0);
        transport.setPlaying (c.playing);
        slider().setValue (c.playhead, juce::dontSendNotification);
        delegate.clear();

        transport.addSectionAtPlayhead();

        EXPECT_EQ (delegate.calls, c.calls);
        EXPECT_EQ (sectionStarts (controller), c.result);

        // The lanes show every section, placed.
        const auto& views = slider().scoreView.getSectionViews();
        EXPECT_EQ (views.size(), c.result.size());

        for (const auto& v : views)
            EXPECT_EQ (v->getParentComponent(), &slider().scoreView);

        // The last section runs to the end of the video, so its box has to touch the right edge.
        EXPECT_EQ (views.back()->getRight(), slider().scoreView.getWidth());
    }

    // The button does the same.
    fiveSectionProject (controller);
    transport.setLength (64.0);
    transport.setPlaying (false);
    slider().setValue (30.0, juce::dontSendNotification);
    delegate.clear();
    transport.addSectionButton.onClick();
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "added" }));
    // The fourth name belongs to the new section, which follows Climax, the one that was split.
    EXPECT_EQ (sectionNames (controller), (std::vector<std::string>{ "Start", "Build Up", "Climax", "Build Up", "Build Down", "Sonic Logo" }));
}

TEST_F (TransportFixture, TimelineReportsGoUpUnchanged)
{
    // A borrowed pointer, as the view list owns the box. Index 1 is the second section, the Build
    // Up of the expected calls.
    auto* box = slider().scoreView.getSectionViews()[1].get();
    transport.sectionsChanged (false);
    transport.removeSectionRequested (box, false);
    transport.sectionClicked (box);
    transport.sectionDoubleClicked (box);
    slider().volumeButton.onClick();
    slider().sourceVolumeButton.onClick();

    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "changed false", "remove Build Up false", "clicked Build Up",
                                                          "doubleClicked Build Up", "volume 0 Volume", "volume 1 SourceVolume" }));
}

TEST_F (TransportFixture, GalleryPicture)
{
    const auto music = swellingTone (64 * 4410, 7.0);
    const auto sound = swellingTone (64 * 4410, 3.0);
    transport.setTrackSamples (0, music.data(), music.size());
    transport.setTrackSamples (1, sound.data(), sound.size());
    // Set before the rebuild, so that the views are built from the changed section.
    controller.getSection (2)->usesTheme = true;
    transport.rebuildSectionViews();
    transport.setTempoAndLength (120.0, 64.0);
    transport.setPosition (37.5);
    transport.updateTimeLabel (37.5, true);
    gallery::saveComponent ("TransportComponent", transport);
}
