/*
 * Keeps a row of section boxes in step with the project and turns mouse drags on them into new
 * section starts. Each box's startProportion is the working position: layout, neighbour limits and
 * swaps all read it, and a box's right edge is the next box's start, so the vector must stay in
 * start order. While a drag runs, only these proportions change; on the finishing call they are
 * turned into whole beats, written to the sections, and then reported to the delegate. Tempo and
 * length give the scale between proportions, seconds and beats.
 */
#include "ScoreView.h"

#include "model/project/ProjectDataController.h"
#include "model/project/Section.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
/** Pixel positions far outside any screen stop here, before the conversion
    to int, which is undefined past the int range. */
float limitPixels (float x)
{
    return juce::jlimit (-1.0e6f, 1.0e6f, x);
}
} // namespace

ScoreView::ScoreView (ScoreViewDelegate* delegateToUse, ProjectDataController* modelToUse)
    : delegate (delegateToUse)
    , model (modelToUse)
{
    addAndMakeVisible (musicWaveform);
}

ScoreView::~ScoreView()
{
    deleteSectionViews();
}

//==============================================================================
void ScoreView::rebuildSectionViews()
{
    deleteSectionViews();

    if (model != nullptr)
    {
        const auto count = model->getNumSections();

        for (int i = 0; i < count; ++i)
            sectionViews.push_back (std::make_unique<SectionView> (this, i, model->getSection (i)));
    }

    resized();
}

void ScoreView::setTempoAndLength (double newBpm, double newLengthSeconds)
{
    bpm = newBpm;
    lengthSeconds = newLengthSeconds;

    for (auto& view : sectionViews)
    {
        if (view->getParentComponent() != this)
            addAndMakeVisible (view.get());

        placeSectionView (view.get(), view->section != nullptr ? proportionOf (*view->section) : 0.0f);
    }

    // Not toFront (true): that would move the keyboard focus, which belongs
    // to the page.
    if (musicWaveform.hasSamples())
        musicWaveform.toFront (false);

    // The loop above placed each box against a next box that still had its old start. This second
    // pass lays them all out again now that every start is known.
    resized();
}

void ScoreView::setSamples (const float* data, size_t count)
{
    musicWaveform.setSamples (data, count);

    if (musicWaveform.hasSamples())
        musicWaveform.toFront (false);
}

void ScoreView::refreshSectionViews()
{
    for (auto& view : sectionViews)
    {
        view->resized();
        view->repaint();
    }
}

void ScoreView::refreshSectionView (const Section* section)
{
    for (auto& view : sectionViews)
        if (view->section == section)
            view->resized();
}

//==============================================================================
float ScoreView::proportionOf (const Section& section) const
{
    if (! hasTimeScale())
        return 0.0f;

    // At 120 bpm a beat lasts 0.5 s, so a section at beat 8 of a 40 s video starts at 4 s, a
    // proportion of 0.1.
    const auto proportion = section.scoreTime.toBeats() * (60.0 / bpm) / lengthSeconds;
    return std::isfinite (proportion) ? (float) proportion : 0.0f;
}

void ScoreView::placeSectionView (SectionView* view, float proportion)
{
    if (view == nullptr)
        return;

    if (! std::isfinite (proportion))
        proportion = 0.0f;

    view->startProportion = proportion;

    const auto width = (float) getWidth();
    // The left edge rounds up and the right edge down, so a boundary between pixels never makes
    // two boxes overlap: at 499.5 the earlier box ends at 499 and the next begins at 500. A next
    // box that starts earlier than this one gives a width of 0.
    const auto left = limitPixels (std::ceil (width * proportion));
    const auto* next = viewAfter (view);
    const auto right = next != nullptr ? limitPixels (std::floor (width * next->startProportion)) : width;

    view->setBounds ((int) left, 0, std::max (0, (int) (right - left)), getHeight());
}

void ScoreView::layoutSectionViews()
{
    for (auto i = (int) sectionViews.size() - 1; i >= 0; --i)
    {
        auto* view = sectionViews[(size_t) i].get();
        placeSectionView (view, view->startProportion);
    }

    updateFirstAndLast();
}

void ScoreView::sortSectionViews()
{
    // Stable, so boxes with the same start keep their order instead of trading places from one
    // sort to the next.
    std::stable_sort (sectionViews.begin(), sectionViews.end(),
                      [] (const auto& a, const auto& b)
                      { return a->startProportion < b->startProportion; });
    updateFirstAndLast();
    layoutSectionViews();
}

void ScoreView::resized()
{
    layoutSectionViews();
    // Leaves the top 24 px of the boxes uncovered by the waveform.
    musicWaveform.setBounds (0, 24, getWidth(), getHeight() - 24);
}

//==============================================================================
void ScoreView::removeSectionRequested (SectionView* view, bool askFirst)
{
    if (delegate != nullptr)
        delegate->removeSectionRequested (view, askFirst);
}

void ScoreView::sectionClicked (SectionView* view)
{
    if (delegate != nullptr)
        delegate->sectionClicked (view);
}

void ScoreView::sectionDoubleClicked (SectionView* view)
{
    if (delegate != nullptr)
        delegate->sectionDoubleClicked (view);
}

void ScoreView::sectionBoundaryDragged (SectionView* view, bool rightHandle, float proportion, bool finished)
{
    if (view == nullptr || delegate == nullptr || ! hasTimeScale() || indexOf (view) < 0)
        return;

    const auto p = std::isfinite (proportion) ? juce::jlimit (0.0f, 1.0f, proportion) : 0.0f;

    // The left grip moves this section's start, the right one the next's.
    auto* target = rightHandle ? viewAfter (view) : view;

    if (target == nullptr)
        return;

    // Neighbours of the boundary being moved, not of the box that was dragged: with the right
    // grip, prev is the dragged box itself.
    const auto* prev = viewBefore (target);
    const auto* next = viewAfter (target);
    const auto secondsPerBeat = 60.0 / bpm;

    auto newBeats = proportionToBeats (p);
    const auto nextBeats = proportionToBeats (next != nullptr ? next->startProportion : 1.0);

    if (prev != nullptr)
    {
        const auto prevBeats = (int) scoreTimeFromSeconds (bpm, prev->startProportion * lengthSeconds).toBeats();

        if (nextBeats - prevBeats < 4)
        {
            // No place leaves both neighbours 2 beats: the boundary stays.
            newBeats = proportionToBeats (target->startProportion);
        }
        else
        {
            // In a 40 s video at 120 bpm (80 beats), with neighbours at beats 16 and 32, a drag to
            // 0.39 gives beat 31. That leaves the next section 1 beat, so the start goes back to
            // 30, a proportion of 0.375.
            if (newBeats - prevBeats < 2)
                newBeats = prevBeats + 2;

            if (nextBeats - newBeats < 2)
                newBeats = nextBeats - 2;
        }
    }
    else
    {
        if (nextBeats - newBeats < 2)
            newBeats = nextBeats - 2;

        // The limit at 0 comes last and so wins over the 2-beat rule: with the next start at beat
        // 1, the line above gives -1 and this one 0.
        newBeats = std::max (newBeats, 0);
    }

    const auto time = scoreTimeFromBeats (newBeats);
    const auto newProportion = (float) (newBeats * secondsPerBeat / lengthSeconds);

    delegate->sectionTimeChanging (time, ! finished);

    placeSectionView (target, newProportion);
    // The box to the left ends where the target starts, so it has to be laid out again too.
    layoutSectionViews();

    if (finished)
    {
        target->startProportion = newProportion;

        if (target->section != nullptr)
            target->section->scoreTime = time;

        // Comes after the write, so that the delegate finds the new start in the section.
        delegate->sectionsChanged (false);
    }
}

void ScoreView::sectionMoved (SectionView* view, float offsetProportion, bool finished)
{
    if (view == nullptr || delegate == nullptr || ! hasTimeScale() || indexOf (view) < 0)
        return;

    auto* prev = viewBefore (view);
    auto* next = viewAfter (view);
    // The offset counts from the box's current start, which a swap changes, so the next report
    // must be measured from the new place. One call swaps at most one pair.
    const auto x = view->startProportion + offsetProportion;

    if (next != nullptr && x > next->startProportion)
    {
        // With starts at 0.2 and 0.5 and the pair ending at 0.7, a box moved by 0.35 passes 0.5.
        // The next box goes to 0.2 and this one to 0.7 - 0.3 = 0.4: both keep their lengths and
        // the pair still fills the same span.
        const auto length = next->startProportion - view->startProportion;
        const auto* afterNext = viewAfter (next);
        const auto end = afterNext != nullptr ? afterNext->startProportion : 1.0f;
        next->startProportion = view->startProportion;
        view->startProportion = end - length;
        sortSectionViews();
    }
    else if (prev != nullptr && prev->startProportion > x)
    {
        const auto* afterView = viewAfter (view);
        const auto end = afterView != nullptr ? afterView->startProportion : 1.0f;
        // The mirror case: the box takes the previous one's start, and the previous one is set to
        // end where the pair ended.
        const auto prevLength = view->startProportion - prev->startProportion;
        view->startProportion = prev->startProportion;
        prev->startProportion = end - prevLength;
        sortSectionViews();
    }

    if (! finished)
        return;

    sortSectionViews();

    // Every section is written, not just the swapped pair, and each start is rounded to a whole
    // beat here. A finish without a swap does the same.
    for (auto& box : sectionViews)
        if (box->section != nullptr)
            box->section->scoreTime = scoreTimeFromBeats (proportionToBeats (box->startProportion));

    delegate->sectionsChanged (true);
}

//==============================================================================
bool ScoreView::hasTimeScale() const noexcept
{
    // NaN fails the comparisons; infinity passes them and is caught by isfinite. The divisions by
    // bpm and lengthSeconds rely on this test.
    return bpm > 0.0 && lengthSeconds > 0.0 && std::isfinite (bpm) && std::isfinite (lengthSeconds);
}

int ScoreView::proportionToBeats (double proportion) const
{
    if (! hasTimeScale())
        return 0;

    const auto beats = std::round (proportion * lengthSeconds / (60.0 / bpm));

    if (! std::isfinite (beats))
        return 0;

    // Limited while still a double, because converting a value outside the int range is undefined.
    return (int) juce::jlimit (-2147483648.0, 2147483647.0, beats);
}

int ScoreView::indexOf (const SectionView* view) const noexcept
{
    for (size_t i = 0; i < sectionViews.size(); ++i)
        if (sectionViews[i].get() == view)
            return (int) i;

    return -1;
}

SectionView* ScoreView::viewAt (int index) const noexcept
{
    return index >= 0 && index < (int) sectionViews.size() ? sectionViews[(size_t) index].get() : nullptr;
}

SectionView* ScoreView::viewBefore (const SectionView* view) const noexcept
{
    const auto index = indexOf (view);
    return index > 0 ? viewAt (index - 1) : nullptr;
}

SectionView* ScoreView::viewAfter (const SectionView* view) const noexcept
{
    const auto index = indexOf (view);
    // The test matters for a box that is not in the lane: its index is -1, and -1 + 1 would return
    // the first box.
    return index >= 0 ? viewAt (index + 1) : nullptr;
}

void ScoreView::updateFirstAndLast()
{
    const auto count = sectionViews.size();

    for (size_t i = 0; i < count; ++i)
    {
        sectionViews[i]->isFirst = i == 0;
        sectionViews[i]->isLast = i + 1 == count;
    }
}

void ScoreView::deleteSectionViews()
{
    // Boxes leave the component tree before they are destroyed. SectionView pointers taken earlier
    // dangle after this call.
    for (auto& view : sectionViews)
        removeChildComponent (view.get());

    sectionViews.clear();
}
