/*
 * Checks a TimelineSlider from its ruler ticks through layout and marker to the reports it passes
 * on from the lane and the speaker buttons. The slider's value is the playhead in seconds, and the
 * marker's place, the section lookup and the range limits all follow from it. Two lengths have to
 * be set: setLength gives the slider its range, while setTempoAndLength gives the ruler and the
 * boxes their scale. Painting has a side effect the tests rely on, as it also brings the speaker
 * icons up to date with the controller's gains. At 1000 px for 64 seconds, a position in seconds
 * times 15.625 is the marker's centre.
 */
#include "ui/editor/TimelineSlider.h"

#include "ui/look/Palette.h"
#include "ui/look/TimelineSliderLookAndFeel.h"

#include "support/AppLook.h"
#include "support/EditorFixtures.h"
#include "support/Gallery.h"
#include "support/LookTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace editortest;

namespace
{
using Bounds = juce::Rectangle<int>;

/** A 1000 x 200 timeline in its look over the five-section project (64 s
    at 120 bpm). */
struct TimelineSliderFixture : public ::testing::Test
{
    TimelineSliderFixture()
    {
        // The sections must exist before the rebuild makes their boxes, and the boxes before the
        // tempo lays them out.
        fiveSectionProject (controller);
        slider.setLookAndFeel (&look);
        slider.setSize (1000, 200);
        slider.setLength (64.0);
        slider.rebuildSectionViews();
        slider.setTempoAndLength (120.0, 64.0);
    }

    // The slider only borrows the look, so it is detached while both still exist.
    ~TimelineSliderFixture() override { slider.setLookAndFeel (nullptr); }

    SpeakerButtonLookAndFeel& speakerLook (juce::Button& button)
    {
        // A cast to a reference throws if the button has some other look, so a wrong look fails
        // the test instead of going unnoticed.
        return dynamic_cast<SpeakerButtonLookAndFeel&> (button.getLookAndFeel());
    }

    ScopedAppLook appLook;
    TimelineSliderLookAndFeel look;
    ProjectDataController controller{ nullptr };
    RecordingTimelineSliderDelegate delegate;
    // Declared last and so destroyed first, while the look, controller and delegate it uses are
    // still there.
    TimelineSlider slider{ &delegate, &controller };
};
} // namespace

TEST (TimelineSliderRuler, ATickPerBeatAndABarEveryFour)
{
    // Ten seconds at 120 bpm are 20 beats, so the ticks stand 1000 / 20 = 50 px apart, at x 0 to
    // 950.
    const auto ticks = TimelineSlider::rulerTicks (120.0, 10.0, 1000);
    ASSERT_EQ (ticks.size(), 20u); // the tick of beat 20 would lie on the right edge

    for (size_t i = 0; i < ticks.size(); ++i)
    {
        EXPECT_FLOAT_EQ (ticks[i].x, 50.0f * (float) i);
        EXPECT_EQ (ticks[i].isBar, i % 4 == 0) << i;
    }

    // At 100 bpm, 10 seconds hold 16.7 beats of 60 px, so ticks at 0 to 960 make 17. Without a
    // tempo or a length there is no spacing and therefore no tick.
    const struct
    {
        double bpm, length;
        int width;
        size_t count;
    } cases[] = {
        { 100.0, 10.0, 1000, 17 }, // 16.7 beats, 60 px apart
        { 0.0, 10.0, 1000, 0 },
        { 120.0, 0.0, 1000, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 10.0, 1000, 0 },
        { 120.0, 1.0e12, 1000, 1000 }, // far more beats than pixels: stops at the edge
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " bpm " + juce::String (c.length) + " s");
        const auto some = TimelineSlider::rulerTicks (c.bpm, c.length, c.width);

        // Here 1000 only marks the row with the huge length. Its exact count is left open; what
        // matters is that the list stays bounded and does not grow to 2e12 entries.
        if (c.count == 1000)
            EXPECT_LE (some.size(), (size_t) c.width * 64 + 1);
        else
            EXPECT_EQ (some.size(), c.count);
    }
}

TEST_F (TimelineSliderFixture, RulerTicksArePaintedOneBeatApart)
{
    // Ten seconds instead of 64 put beats 50 px apart, so bars fall on x 0, 200, 400 and so on.
    slider.setTempoAndLength (120.0, 10.0);
    const auto image = looktest::paint (1000, 200, [&] (juce::Graphics& g)
                                        { slider.paint (g); });

    // A 1-px line at x + 1 covers half of two pixel columns; beats are
    // drawn at half the opacity of bars.
    const auto alphaAt = [&] (int x, int y)
    { return (int) image.getPixelAt (x, y).getAlpha(); };
    // The alpha is set to full first, so that this check compares the colour alone. How much the
    // line covers is checked separately below.
    EXPECT_TRUE (looktest::colourNear (image.getPixelAt (1, 8).withAlpha ((juce::uint8) 255), Palette::secondaryText, 12));
    EXPECT_NEAR (alphaAt (1, 8), 128, 30);
    EXPECT_NEAR (alphaAt (201, 20), 128, 30); // bar 4 reaches down to y 22
    // Half coverage of an opaque bar gives about 128 of 255, and a beat at half opacity gives half
    // of that, 64. Y 18 is below the end of a beat tick but would still be inside a bar, and x 26
    // lies between two ticks.
    EXPECT_NEAR (alphaAt (51, 9), 64, 20);    // a beat, 8 px long
    EXPECT_EQ (alphaAt (51, 18), 0);
    EXPECT_EQ (alphaAt (26, 9), 0);

    slider.setTempoAndLength (0.0, 10.0);
    const auto bare = looktest::paint (1000, 200, [&] (juce::Graphics& g)
                                       { slider.paint (g); });
    // Only the 24 px ruler strip is counted. Without a tempo it must be left wholly transparent.
    EXPECT_EQ (looktest::countPixels (bare, { 0, 0, 1000, 24 }, [] (juce::Colour c)
                                      { return c.getAlpha() != 0; }),
               0);
}

TEST_F (TimelineSliderFixture, LayoutOfLanesStripButtonsAndMarker)
{
    // The lanes are stacked: 28 px for the ruler, 84 for the boxes up to y 112 and 60 for the
    // sound strip up to 172. The marker is 14 px wide, so x -7 puts its centre on time zero.
    EXPECT_EQ (slider.volumeButton.getBounds(), Bounds (4, 4, 20, 20));
    EXPECT_EQ (slider.scoreView.getBounds(), Bounds (0, 28, 1000, 84));
    EXPECT_EQ (slider.scoreWaveform.getBounds(), Bounds (0, 112, 1000, 60));
    EXPECT_EQ (slider.sourceVolumeButton.getBounds(), Bounds (4, 120, 20, 20));
    EXPECT_EQ (slider.thumb.getBounds(), Bounds (-7, 0, 14, 171));

    // Children from back to front.
    const juce::Component* order[] = { &slider.scoreView, &slider.scoreWaveform, &slider.thumb, &slider.volumeButton,
                                       &slider.sourceVolumeButton };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (slider.getChildComponent (i), order[i]) << i;

    bool self = true, children = true;
    slider.thumb.getInterceptsMouseClicks (self, children);
    // Neither the marker nor its children take clicks, so a press on it reaches what lies beneath.
    EXPECT_FALSE (self || children);
}

TEST_F (TimelineSliderFixture, TheMarkerFollowsTheValueWithinItsLimits)
{
    // The result is the position less half the marker's width, held between -7 and the full width,
    // then cut to whole pixels: 1006.9 - 7 = 999.9 gives 999. NaN gives the left limit; converting
    // it to an int would be undefined.
    const struct
    {
        double position;
        int width, x;
    } cases[] = {
        { -100.0, 1000, -7 },
        { 0.0, 1000, -7 },
        { 7.0, 1000, 0 },
        { 500.0, 1000, 493 },
        { 1006.9, 1000, 999 },
        { 1100.0, 1000, 1000 },
        { std::numeric_limits<double>::quiet_NaN(), 1000, -7 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TimelineSlider::thumbX (c.position, c.width), c.x) << c.position;

    slider.setPosition (32.0);
    EXPECT_EQ (slider.getValue(), 32.0);
    // 32 of 64 seconds is the middle at 500 px, and the marker's left edge is 7 px before it.
    EXPECT_EQ (slider.thumb.getBounds(), Bounds (493, 0, 14, 171));

    // While the user drags, position updates leave the value alone but the
    // marker still follows the value.
    slider.startedDragging();
    // The value is set as a drag would set it. The position of 48 that follows is ignored, yet the
    // call still moves the marker to the value: 16 seconds is 250 px, less 7 gives 243.
    slider.setValue (16.0, juce::dontSendNotification);
    slider.setPosition (48.0);
    EXPECT_EQ (slider.getValue(), 16.0);
    EXPECT_EQ (slider.thumb.getX(), 243);
    slider.stoppedDragging();
    slider.setPosition (48.0);
    EXPECT_EQ (slider.thumb.getX(), 743);

    // A shorter video keeps the value inside its range, and the marker with it.
    slider.setLength (24.0);
    // The value was 48 and is pulled down to the new maximum of 24. That is now the right end, so
    // the marker sits at 1000 - 7 = 993.
    EXPECT_EQ (slider.getValue(), 24.0);
    EXPECT_EQ (slider.thumb.getX(), 993);

    slider.setLength (0.0);
    // A length of zero would leave the slider an empty range, so the range falls back to one
    // second.
    EXPECT_EQ (slider.getMaximum(), 1.0);
    slider.setLength (12.5);
    EXPECT_EQ (slider.getMaximum(), 12.5);
}

TEST_F (TimelineSliderFixture, SpeakersShowMutedAtMinusSixtyDecibels)
{
    // A track counts as muted at -60 dB or below; -59.9 is still audible. The two gains differ in
    // every row, so mixing up the tracks would show.
    const struct
    {
        float musicGain, soundGain;
        bool musicMuted, soundMuted;
    } cases[] = {
        { 0.0f, -60.0f, false, true },
        { -60.0f, -59.9f, true, false },
        { -59.9f, -80.0f, false, true },
    };

    for (const auto& c : cases)
    {
        *controller.getTrackGainPointer (false) = c.musicGain;
        *controller.getTrackGainPointer (true) = c.soundGain;
        (void) looktest::paint (1000, 200, [&] (juce::Graphics& g)
                                { slider.paint (g); });
        // The paint call above is what updates the icons, so changing a gain has no visible effect
        // until the slider is next painted.
        EXPECT_EQ (speakerLook (slider.volumeButton).muted, c.musicMuted) << c.musicGain;
        EXPECT_EQ (speakerLook (slider.sourceVolumeButton).muted, c.soundMuted) << c.soundGain;
    }

    // A button in another look keeps its icon.
    CustomLookAndFeel other;
    // The icon update has to test which look the button has, since this one has no muted flag to
    // set.
    slider.volumeButton.setLookAndFeel (&other);
    EXPECT_NO_THROW (slider.updateSpeakerIcon (0));
    // The other look is a local variable and is destroyed at the end of the test, before the
    // button, so the button must let go of it here.
    slider.volumeButton.setLookAndFeel (nullptr);
}

TEST_F (TimelineSliderFixture, SpeakerClicksNameTheirTrackAndButtonAndKeysPassOn)
{
    // The handlers are called directly. Each must name its track by number, 0 for music and 1 for
    // sound, as well as the button itself.
    slider.volumeButton.onClick();
    slider.sourceVolumeButton.onClick();
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "volume 0 Volume", "volume 1 SourceVolume" }));
    EXPECT_FALSE (slider.volumeButton.getToggleState());

    // The casts give the list one element type, without which the loop would not compile.
    for (auto* c : { (juce::Component*) &slider, (juce::Component*) &slider.volumeButton, (juce::Component*) &slider.sourceVolumeButton })
    {
        EXPECT_FALSE (c->getWantsKeyboardFocus());
        EXPECT_FALSE (c->getMouseClickGrabsKeyboardFocus());
    }

    slider.setValue (10.0, juce::dontSendNotification);

    for (const auto key : { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::homeKey, juce::KeyPress::spaceKey })
        EXPECT_FALSE (slider.keyPressed (juce::KeyPress (key)));

    EXPECT_EQ (slider.getValue(), 10.0);
}

TEST_F (TimelineSliderFixture, FindsTheSectionUnderThePlayheadInWholeBeats)
{
    // Seconds become beats at two per second and are rounded to the nearest one before the lookup,
    // so the change from Start to Build Up at beat 16 comes slightly early, at 7.75 s. The 200
    // seconds are held to the slider's maximum of 64, which still belongs to the last section.
    const struct
    {
        double seconds;
        const char* section;
    } cases[] = {
        { 0.0, "Start" },
        { 7.7, "Start" },    // 15.4 beats: beat 15
        { 7.8, "Build Up" }, // 15.6 beats: beat 16
        { 30.0, "Climax" },
        { 63.9, "Sonic Logo" },
        { 200.0, "Sonic Logo" },
    };

    for (const auto& c : cases)
    {
        slider.setValue (c.seconds, juce::dontSendNotification);
        EXPECT_EQ (text (slider.findSectionAt()), c.section) << c.seconds;
    }

    // Before the first section's start: the first box.
    setSectionStarts (controller, { 4, 16, 48, 80, 112 });
    // Beat 0 now comes before every start. The lookup then gives the first box and not null, so
    // callers get a section whenever there are boxes and a tempo.
    slider.setValue (0.0, juce::dontSendNotification);
    EXPECT_EQ (text (slider.findSectionAt()), "Start");

    // No tempo yet, or no boxes: none.
    slider.setTempoAndLength (0.0, 64.0);
    EXPECT_EQ (slider.findSectionAt(), nullptr);

    // A slider of its own over an emptied project, with a valid tempo, so that the missing boxes
    // are the only reason for the null result.
    ProjectDataController empty{ nullptr };
    empty.getProject().sections.clear();
    TimelineSlider bare (&delegate, &empty);
    bare.rebuildSectionViews();
    bare.setTempoAndLength (120.0, 64.0);
    EXPECT_EQ (bare.findSectionAt(), nullptr);
}

TEST_F (TimelineSliderFixture, LaneReportsGoUpAndTheLaneIsLaidOutAgain)
{
    // The box belongs to the lane, and the pointer is good as long as the lane is not rebuilt,
    // which this test does not do.
    auto* climax = slider.scoreView.getSectionViews()[2].get();
    // The slider is the lane's delegate and hands each report on to its own. The time arrives
    // there as a label text; beat 18 is bar 4, beat 2.
    slider.sectionTimeChanging (scoreTimeFromBeats (18), true);
    slider.sectionsChanged (true);
    slider.removeSectionRequested (climax, true);
    slider.sectionClicked (climax);
    slider.sectionDoubleClicked (climax);

    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "label 4.2 true", "changed true", "remove Climax true",
                                                          "clicked Climax", "doubleClicked Climax" }));

    // A real boundary drag through the lane.
    delegate.clear();
    slider.scoreView.sectionBoundaryDragged (climax, false, 0.5f, true);
    // 0.5 of 128 beats is beat 64, bar 16. The call finishes the drag at once, so there is one
    // label report with false and then the change report.
    EXPECT_EQ (delegate.calls, (std::vector<std::string>{ "label 16.0 false", "changed false" }));
}

TEST_F (TimelineSliderFixture, TrackSamplesGoToTheirWaveforms)
{
    const auto music = swellingTone (64 * 4410);
    slider.setTrackSamples (0, music.data(), music.size());
    // A count of zero means no sound even with a valid pointer. Track 2 does not exist and must be
    // ignored, so the sound strip stays empty after all three calls.
    slider.setTrackSamples (1, music.data(), 0);
    slider.setTrackSamples (2, music.data(), music.size());
    EXPECT_TRUE (slider.scoreView.musicWaveform.hasSamples());
    EXPECT_FALSE (slider.scoreWaveform.waveform.hasSamples());
    EXPECT_FALSE (slider.scoreWaveform.captionLabel.isVisible());

    slider.setTrackSamples (1, music.data(), music.size());
    // The strip's caption appears only together with samples.
    EXPECT_TRUE (slider.scoreWaveform.captionLabel.isVisible());
}

TEST_F (TimelineSliderFixture, GalleryPicture)
{
    const auto music = swellingTone (64 * 4410, 7.0);
    const auto sound = swellingTone (64 * 4410, 3.0);
    slider.setSize (1222, 200);
    slider.setTrackSamples (0, music.data(), music.size());
    slider.setTrackSamples (1, sound.data(), sound.size());
    controller.getSection (2)->usesTheme = true;
    // The section has been changed directly in the project, so the boxes are made anew to show its
    // theme mark and then laid out again by the next call.
    slider.rebuildSectionViews();
    slider.setTempoAndLength (120.0, 64.0);
    slider.setPosition (37.5);

    // The slider leaves parts of its area transparent, such as the space between ruler ticks, so
    // the picture needs a filled panel behind it.
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Palette::panel); }
    } panel;
    panel.setSize (1222, 200);
    panel.addAndMakeVisible (slider);
    gallery::saveComponent ("TimelineSlider", panel);
}
