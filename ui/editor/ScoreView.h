#pragma once

#include "model/project/ScoreTime.h"
#include "ui/editor/SampleWaveform.h"
#include "ui/editor/SectionView.h"

#include <memory>
#include <vector>

class ProjectDataController;
struct Section;

/** What the section lane reports to its owner (the timeline slider).
    Message thread. */
class ScoreViewDelegate
{
public:
    virtual ~ScoreViewDelegate() = default;

    /** During a boundary drag: the start, in whole beats, that the drag
        would give; dragging is false on the finishing call. */
    virtual void sectionTimeChanging (ScoreTime position, bool dragging) = 0;

    /** The sections' starts were written: moved after a body drag (sections
        moved or reordered), not moved after a boundary drag (a length
        changed). */
    virtual void sectionsChanged (bool moved) = 0;

    virtual void removeSectionRequested (SectionView* view, bool askFirst) = 0;
    virtual void sectionClicked (SectionView* view) = 0;
    virtual void sectionDoubleClicked (SectionView* view) = 0;
};

/**
    The section lane of the timeline: one SectionView box per section of the
    project, placed in proportion to time across the whole width (which
    stands for the video's length), with the generated music's waveform drawn
    over the boxes.

    It turns the boxes' mouse reports into edits of the project's sections:
    a dragged boundary snaps to whole beats and keeps both neighbouring
    sections at least 2 beats long; a box dragged past a neighbour trades
    places with it, each keeping its length. The new starts are written into
    the sections only when a drag finishes.

    Without a tempo or a video length (both must be positive) every box sits
    at 0 and drags change nothing.

    The boxes point into the controller's current project: call
    rebuildSectionViews whenever the project's sections are replaced or
    removed (load, undo, redo, restore, add, remove), then setTempoAndLength
    to place the new boxes. Both may be called at any time on the message
    thread.

    Message thread only.
*/
class ScoreView : public juce::Component
    , public SectionViewDelegate
{
public:
    /** delegate and model are not owned; either may be null in tests (the
        drag handlers then do nothing). */
    ScoreView (ScoreViewDelegate* delegate, ProjectDataController* model);
    ~ScoreView() override;

    /** Throws every box away and makes one per section of the current
        project, in list order, not yet shown: setTempoAndLength shows and
        places them. */
    void rebuildSectionViews();

    /** Stores the tempo (beats per minute) and the length the full width
        stands for (seconds), shows every box and places it at its section's
        start; brings the music waveform to the front when it holds samples. */
    void setTempoAndLength (double bpm, double lengthSeconds);

    /** Gives the generated music to the waveform over the boxes. */
    void setSamples (const float* data, size_t count);

    /** Lays out and repaints every box (after a type or brand-melody change). */
    void refreshSectionViews();

    /** Lays out again the box that shows the section. */
    void refreshSectionView (const Section* section);

    /** Puts the box at proportion (0 to 1) of the width, running to the next
        box's start (or to the right edge for the last box). */
    void placeSectionView (SectionView* view, float proportion);

    /** Places every box at its own proportion and marks the first and last. */
    void layoutSectionViews();

    /** Orders the boxes by proportion, then lays them out. */
    void sortSectionViews();

    /** The section's start as a fraction of the length; 0 while the tempo or
        the length is not positive. */
    float proportionOf (const Section& section) const;

    /** The boxes, in start order after every sort. */
    const std::vector<std::unique_ptr<SectionView>>& getSectionViews() const noexcept { return sectionViews; }

    double getBpm() const noexcept { return bpm; }
    double getLengthSeconds() const noexcept { return lengthSeconds; }

    //==============================================================================
    void removeSectionRequested (SectionView* view, bool askFirst) override;
    void sectionClicked (SectionView* view) override;
    void sectionDoubleClicked (SectionView* view) override;
    void sectionBoundaryDragged (SectionView* view, bool rightHandle, float proportion, bool finished) override;
    void sectionMoved (SectionView* view, float offsetProportion, bool finished) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    SampleWaveform musicWaveform;

private:
    //==============================================================================
    bool hasTimeScale() const noexcept;
    int indexOf (const SectionView* view) const noexcept;
    SectionView* viewAt (int index) const noexcept;
    SectionView* viewBefore (const SectionView* view) const noexcept;
    SectionView* viewAfter (const SectionView* view) const noexcept;
    void updateFirstAndLast();
    void deleteSectionViews();

    /** A proportion of the length as a whole number of beats (halves away
        from zero). */
    int proportionToBeats (double proportion) const;

    ScoreViewDelegate* delegate = nullptr;
    std::vector<std::unique_ptr<SectionView>> sectionViews;
    ProjectDataController* model = nullptr;
    double bpm = 0.0;
    double lengthSeconds = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScoreView)
};
