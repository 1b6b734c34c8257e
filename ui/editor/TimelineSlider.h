#pragma once

#include "model/project/ScoreTime.h"
#include "ui/editor/ScoreView.h"
#include "ui/editor/ScoreWaveform.h"
#include "ui/editor/Thumb.h"
#include "ui/look/SpeakerButtonLookAndFeel.h"

#include <vector>

class ProjectDataController;

/** What the timeline reports to its owner (the transport). Message thread. */
class TimelineSliderDelegate
{
public:
    virtual ~TimelineSliderDelegate() = default;

    /** Sections' starts were written (moved: after a body drag). */
    virtual void sectionsChanged (bool moved) = 0;

    /** A section boundary is dragged towards position; visible is whether
        the drag goes on. */
    virtual void showTimeLabel (ScoreTime position, bool visible) = 0;

    virtual void removeSectionRequested (SectionView* view, bool askFirst) = 0;
    virtual void sectionClicked (SectionView* view) = 0;
    virtual void sectionDoubleClicked (SectionView* view) = 0;

    /** A speaker button was clicked: track 0 the music, 1 the video's own
        sound; button is the clicked button (for the pop-up's arrow). */
    virtual void volumeButtonClicked (int track, juce::Component* button) = 0;
};

/**
    The editor's timeline: a horizontal slider whose value is the play
    position in seconds and whose range is the video's length (0 to 1
    without a video). It draws a ruler of beat and bar ticks along its top,
    and holds the section lanes (ScoreView, with the music waveform), the
    strip of the video's own sound under them, the playhead marker and the
    two speaker buttons that open the volume pop-ups.

    It takes no keyboard focus and uses no keys: the page's own keys move
    the playhead. Its look (set by the owner) draws only the two time texts
    in the bottom corners.

    Message thread only.
*/
class TimelineSlider : public juce::Slider
    , public ScoreViewDelegate
{
public:
    /** delegate and model are not owned; model gives the two gains shown by
        the speaker icons and the sections of the lanes. */
    TimelineSlider (TimelineSliderDelegate* delegate, ProjectDataController* model);
    ~TimelineSlider() override;

    /** Stores the tempo (beats per minute) and the video length (seconds),
        places the lanes' boxes for them and lays the timeline out again. */
    void setTempoAndLength (double bpm, double length);

    /** Puts the playhead marker on the current value. */
    void updateThumb();

    /** Sets the value without notification unless the user drags the
        slider, then places the marker. */
    void setPosition (double seconds);

    /** The range becomes 0 to seconds (0 to 1 for 0), continuous. */
    void setLength (double seconds);

    /** Shows the muted speaker on a track's button while that track's gain
        is -60 dB or less (0 the music, 1 the video's own sound). */
    void updateSpeakerIcon (int track);

    /** The box of the section under the current value: the last whose start
        is at or before it (in whole beats), else the first box; null without
        boxes or while the tempo is not positive. */
    SectionView* findSectionAt() const;

    // The section lanes and waveforms.
    void refreshSectionViews();
    void refreshSectionView (const Section* section);
    void rebuildSectionViews();
    /** Track 0: the music waveform over the lanes; track 1: the strip of the
        video's own sound; other tracks are ignored. */
    void setTrackSamples (int track, const float* samples, size_t count);

    /** True between the start and the end of a drag of the slider. */
    bool isDragging() const noexcept { return dragging; }
    double getBpm() const noexcept { return bpm; }
    double getLength() const noexcept { return length; }

    /** The ruler ticks of a tempo and a length over a width, left to right:
        a tick per beat from 0, every fourth a bar, none at or past
        width - 1; none while the tempo or the length is 0. */
    struct Tick
    {
        float x;
        bool isBar;
    };
    static std::vector<Tick> rulerTicks (double bpm, double length, int width);

    /** Where the marker's left edge goes for a pixel position of the value:
        7 px to its left, kept within -7 and width. */
    static int thumbX (double valuePosition, int width);

    static constexpr float rulerMargin = 6.0f;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;
    /** Uses no key (arrows included): the page's keys move the playhead. */
    bool keyPressed (const juce::KeyPress&) override;

    // ScoreViewDelegate
    void sectionTimeChanging (ScoreTime position, bool dragging) override;
    void sectionsChanged (bool moved) override;
    void removeSectionRequested (SectionView* view, bool askFirst) override;
    void sectionClicked (SectionView* view) override;
    void sectionDoubleClicked (SectionView* view) override;

    //==============================================================================
    ScoreView scoreView;
    ScoreWaveform scoreWaveform;
    Thumb thumb;
    juce::DrawableButton volumeButton{ "Volume", juce::DrawableButton::ImageFitted };
    juce::DrawableButton sourceVolumeButton{ "SourceVolume", juce::DrawableButton::ImageFitted };

private:
    //==============================================================================
    TimelineSliderDelegate* delegate = nullptr;
    bool dragging = false;
    ProjectDataController* model = nullptr;
    SpeakerButtonLookAndFeel volumeLookAndFeel, sourceVolumeLookAndFeel;
    double bpm = 0.0;
    double length = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineSlider)
};
