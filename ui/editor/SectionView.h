#pragma once

#include "ui/editor/EraseSectionButton.h"
#include "ui/editor/SectionHandle.h"
#include "ui/widgets/ComponentBase.h"

#include <functional>

struct Section;
class SectionView;

/**
    What a section box reports of the mouse. The box never changes the
    project; its owner (the score view) decides everything. Proportions are
    fractions of the lane's (the box's parent's) width. Message thread.
*/
class SectionViewDelegate
{
public:
    virtual ~SectionViewDelegate() = default;

    /** The erase button was clicked; the box always asks first. */
    virtual void removeSectionRequested (SectionView* view, bool askFirst) = 0;

    /** A press and release without any drag. */
    virtual void sectionClicked (SectionView* view) = 0;

    /** A click less than 400 ms after the previous click on the same box,
        reported right after that click's sectionClicked. */
    virtual void sectionDoubleClicked (SectionView* view) = 0;

    /** A length handle is dragged: proportion is the pointer's x in the lane
        over the lane's width (not clamped); finished is true once, on
        release. rightHandle tells which grip. */
    virtual void sectionBoundaryDragged (SectionView* view, bool rightHandle, float proportion, bool finished) = 0;

    /** The whole box is dragged: offsetProportion is the pointer's offset
        from the press point over the lane's width; finished as above. */
    virtual void sectionMoved (SectionView* view, float offsetProportion, bool finished) = 0;
};

/**
    The coloured box of one section on the timeline's section lane, with the
    section type's name, the brand-melody mark when the section carries it,
    two length grips and an erase button (grips and button only while the
    mouse is over the box).

    The box shows `section`, which belongs to the project (not owned): the
    score view throws every box away and builds new ones whenever the
    project's sections are replaced, so a box never outlives its section.
    The score view reads and writes `section`, `startProportion`, `isFirst`
    and `isLast` directly.

    Message thread only.
*/
class SectionView : public ComponentBase
{
public:
    /** delegate and section are not owned; index is kept for reference. */
    SectionView (SectionViewDelegate* delegate, int index, Section* section);
    ~SectionView() override;

    /** Hides the erase button (when the section's settings pop-up closes). */
    void hideEraseButton();

    /** Shows the grips that may move (none on the outer edges of the first
        and last boxes), or hides both. */
    void setHandlesVisible (bool show);

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    Section* section = nullptr;
    int index = 0;
    /** The section's start as a fraction of the lane's width; written by the
        score view (0 until it first places the box). */
    float startProportion = 0.0f;
    bool isFirst = false;
    bool isLast = false;

    bool isResizing = false;
    bool isDragging = false;
    bool resizingRightHandle = false;

    static constexpr int handleWidth = 24;
    /** Clicks closer together than this (milliseconds) are a double click. */
    static constexpr juce::int64 doubleClickInterval = 400;

    /** The clock of the double click, in milliseconds; a monotonic counter
        by default, so that a change of the wall clock makes no double click.
        Tests set their own. */
    std::function<juce::int64()> clock;

    SectionHandle leftHandle, rightHandle;
    juce::Label nameLabel;
    juce::ImageComponent themeIcon;
    EraseSectionButton eraseButton;

private:
    //==============================================================================
    bool inLeftZone (int x) const noexcept;
    bool inRightZone (int x) const noexcept;
    float pointerProportion (const juce::MouseEvent&) const;
    float offsetProportion (const juce::MouseEvent&) const;

    SectionViewDelegate* delegate = nullptr;
    int mouseDownX = 0;
    juce::int64 lastClickTime = 0;
    bool hasBeenClicked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionView)
};
