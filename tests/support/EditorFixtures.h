#pragma once

#include "model/project/ProjectDataController.h"
#include "model/project/Section.h"
#include "ui/editor/ScoreView.h"
#include "ui/editor/SectionView.h"
#include "ui/editor/TimelineSlider.h"
#include "ui/editor/TransportComponent.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

/**
    Fakes and fixtures of the editor view tests: delegates that write every
    report they get as one line of text (so a test compares whole sequences),
    and a project whose sections start at chosen beats. Message thread.
*/
namespace editortest
{
/** "name" or "name arg arg ..." per report, in order. */
struct CallLog
{
    std::vector<std::string> calls;

    void add (std::string call) { calls.push_back (std::move (call)); }
    void clear() { calls.clear(); }
};

inline std::string text (bool value)
{
    return value ? "true" : "false";
}

inline std::string text (float value)
{
    return juce::String (value, 4).toStdString();
}

inline std::string text (const ScoreTime& time)
{
    return std::to_string (time.bar) + "." + std::to_string (time.beat);
}

/** A section view's box is named by the type of its section. */
inline std::string text (const SectionView* view)
{
    if (view == nullptr)
        return "null";

    return view->section != nullptr ? scorePartTypeName ((int) view->section->type) : "?";
}

struct RecordingSectionViewDelegate final : public SectionViewDelegate
    , public CallLog
{
    void removeSectionRequested (SectionView* v, bool askFirst) override { add ("remove " + text (v) + " " + text (askFirst)); }
    void sectionClicked (SectionView* v) override { add ("clicked " + text (v)); }
    void sectionDoubleClicked (SectionView* v) override { add ("doubleClicked " + text (v)); }

    void sectionBoundaryDragged (SectionView* v, bool right, float proportion, bool finished) override
    {
        add (std::string ("boundary ") + (right ? "right " : "left ") + text (proportion) + " " + text (finished));
        (void) v;
    }

    void sectionMoved (SectionView*, float offset, bool finished) override
    {
        add ("moved " + text (offset) + " " + text (finished));
    }
};

struct RecordingScoreViewDelegate final : public ScoreViewDelegate
    , public CallLog
{
    void sectionTimeChanging (ScoreTime position, bool dragging) override { add ("time " + text (position) + " " + text (dragging)); }
    void sectionsChanged (bool moved) override { add ("changed " + text (moved)); }
    void removeSectionRequested (SectionView* v, bool askFirst) override { add ("remove " + text (v) + " " + text (askFirst)); }
    void sectionClicked (SectionView* v) override { add ("clicked " + text (v)); }
    void sectionDoubleClicked (SectionView* v) override { add ("doubleClicked " + text (v)); }
};

struct RecordingTimelineSliderDelegate final : public TimelineSliderDelegate
    , public CallLog
{
    void sectionsChanged (bool moved) override { add ("changed " + text (moved)); }
    void showTimeLabel (ScoreTime position, bool visible) override { add ("label " + text (position) + " " + text (visible)); }
    void removeSectionRequested (SectionView* v, bool askFirst) override { add ("remove " + text (v) + " " + text (askFirst)); }
    void sectionClicked (SectionView* v) override { add ("clicked " + text (v)); }
    void sectionDoubleClicked (SectionView* v) override { add ("doubleClicked " + text (v)); }

    void volumeButtonClicked (int track, juce::Component* button) override
    {
        add ("volume " + std::to_string (track) + " " + (button != nullptr ? button->getName().toStdString() : "null"));
    }
};

struct RecordingTransportDelegate final : public TransportComponentDelegate
    , public CallLog
{
    void togglePlayPause() override { add ("togglePlayPause"); }
    void play() override { add ("play"); }
    void pause() override { add ("pause"); }
    void seek (float seconds) override { add ("seek " + text (seconds)); }
    void removeSectionRequested (SectionView* v, bool askFirst) override { add ("remove " + text (v) + " " + text (askFirst)); }
    void sectionsChanged (bool moved) override { add ("changed " + text (moved)); }
    void sectionAdded() override { add ("added"); }
    void sectionClicked (SectionView* v) override { add ("clicked " + text (v)); }
    void sectionDoubleClicked (SectionView* v) override { add ("doubleClicked " + text (v)); }

    void volumeButtonClicked (int track, juce::Component* button) override
    {
        add ("volume " + std::to_string (track) + " " + (button != nullptr ? button->getName().toStdString() : "null"));
    }
};

/** A sound for the waveform pictures: a tone whose loudness swells and
    falls a few times over the buffer. */
inline std::vector<float> swellingTone (size_t count, double swells = 5.0)
{
    std::vector<float> result (count);

    for (size_t i = 0; i < count; ++i)
    {
        const auto phase = (double) i / (double) count;
        const auto envelope = 0.15 + 0.8 * std::abs (std::sin (phase * swells * 3.14159265358979));
        result[i] = (float) (envelope * std::sin ((double) i * 0.031));
    }

    return result;
}

/** Puts section i of the current project at starts[i] beats (whole beats,
    offset 0) and sorts; the project keeps as many sections as given. */
inline void setSectionStarts (ProjectDataController& controller, std::initializer_list<int> starts)
{
    auto& sections = controller.getProject().sections;

    while ((int) sections.size() > (int) starts.size())
        sections.erase (sections.end() - 1);

    while (sections.size() < starts.size())
        sections.add (std::make_unique<Section> (BuildUp));

    size_t i = 0;

    for (const auto beats : starts)
        sections.at (i++)->scoreTime = scoreTimeFromBeats (beats);

    sections.sort();
}

/** The starts of the current project's sections in beats, in list order. */
inline std::vector<double> sectionStarts (const ProjectDataController& controller)
{
    std::vector<double> result;

    for (const auto& section : controller.getSections())
        result.push_back (section.scoreTime.toBeats());

    return result;
}

/** The type names of the current project's sections, in list order. */
inline std::vector<std::string> sectionNames (const ProjectDataController& controller)
{
    std::vector<std::string> result;

    for (const auto& section : controller.getSections())
        result.push_back (scorePartTypeName ((int) section.type));

    return result;
}

/** A project of five sections (the default types) that start at 0, 16, 48,
    80 and 112 beats: at 120 bpm over a 64-second video (128 beats) they
    start at 0, 1/8, 3/8, 5/8 and 7/8 of the video. */
inline void fiveSectionProject (ProjectDataController& controller, double bpm = 120.0, double seconds = 64.0)
{
    controller.getProject().sections = ProjectData().sections;
    setSectionStarts (controller, { 0, 16, 48, 80, 112 });
    controller.setBpm (bpm);
    controller.setVideoDuration (seconds);
}
} // namespace editortest
