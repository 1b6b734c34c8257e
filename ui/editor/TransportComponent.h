#pragma once

#include "ui/editor/TimelineSlider.h"
#include "ui/look/TimelineSliderLookAndFeel.h"

class ProjectDataController;

/** What the transport asks of its owner (the video player). Message
    thread. */
class TransportComponentDelegate
{
public:
    virtual ~TransportComponentDelegate() = default;

    /** Pauses a playing video before a section is added at the playhead. */
    virtual void togglePlayPause() = 0;
    /** A slider drag ended that began while the video played. */
    virtual void play() = 0;
    /** A slider drag began. */
    virtual void pause() = 0;
    /** The user moved the slider (drag, click or the page's arrow keys). */
    virtual void seek (float seconds) = 0;
    virtual void removeSectionRequested (SectionView* view, bool askFirst) = 0;
    virtual void sectionsChanged (bool moved) = 0;
    /** A section was added at the playhead (only when one really was). */
    virtual void sectionAdded() = 0;
    virtual void sectionClicked (SectionView* view) = 0;
    virtual void sectionDoubleClicked (SectionView* view) = 0;
    /** Track 0 the music, 1 the video's own sound. */
    virtual void volumeButtonClicked (int track, juce::Component* button) = 0;
};

/**
    The strip along the bottom of the video player: the timeline slider, a
    time label shown above the playhead while something is dragged, and the
    "+" button that adds a section at the playhead. Slider gestures become
    pause, seek and play requests; the timeline's section gestures go up
    unchanged.

    Message thread only.
*/
class TransportComponent : public juce::Component
    , public TimelineSliderDelegate
{
public:
    /** delegate (never null) and model are not owned. */
    TransportComponent (TransportComponentDelegate* delegate, ProjectDataController* model);
    ~TransportComponent() override;

    /** The video length in seconds (0 without a video): the slider's range
        becomes 0 to it (0 to 1 for 0). */
    void setLength (double seconds);
    double getLength() const noexcept { return length; }

    /** Stores the tempo and places the lanes for it and the given length. */
    void setTempoAndLength (double bpm, double length);

    /** Whether the video plays, as the video player last reported it. */
    void setPlaying (bool playing);
    bool getIsPlaying() const noexcept { return isPlaying; }

    /** Moves the playhead, unless the user drags the slider. */
    void setPosition (double seconds);

    /** Splits the section under the playhead in two, pausing a playing video
        first. Nothing happens without a video; sectionAdded is sent only
        when the project gained a section. */
    void addSectionAtPlayhead();

    /** Shows (or hides) the label with the time, centred above it. */
    void updateTimeLabel (double seconds, bool visible);

    // The timeline's section lanes and waveforms.
    void refreshSectionViews();
    void refreshSectionView (const Section* section);
    void rebuildSectionViews();
    /** Track 0: the music waveform over the lanes; track 1: the strip of the
        video's own sound; other tracks are ignored. */
    void setTrackSamples (int track, const float* samples, size_t count);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    // TimelineSliderDelegate
    void sectionsChanged (bool moved) override;
    void showTimeLabel (ScoreTime position, bool visible) override;
    void removeSectionRequested (SectionView* view, bool askFirst) override;
    void sectionClicked (SectionView* view) override;
    void sectionDoubleClicked (SectionView* view) override;
    void volumeButtonClicked (int track, juce::Component* button) override;

    //==============================================================================
    static constexpr int labelWidth = 52;

    TimelineSlider timelineSlider;
    juce::Label timeLabel;
    juce::TextButton addSectionButton{ "+" };

private:
    //==============================================================================
    double length = 0.0;
    TransportComponentDelegate* delegate = nullptr;
    ProjectDataController* model = nullptr;
    TimelineSliderLookAndFeel timelineSliderLookAndFeel;
    bool isPlaying = false;
    bool wasPlaying = false;
    double bpm = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportComponent)
};
