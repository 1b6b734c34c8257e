/*
 * Paints a section's box and turns mouse events into reports to the delegate. A press only stores
 * its x; the drag events choose between moving a boundary and moving the box, and the release
 * sends the final report or, with no drag before it, a click. The flags isResizing and isDragging
 * carry that choice from event to event. The name and theme icon are read from the section in
 * resized, the colour in paint.
 */
#include "SectionView.h"

#include "BinaryData.h"
#include "model/arrangement/ScorePartTypes.h"
#include "model/project/Section.h"
#include "ui/editor/SectionTypeColour.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Icons.h"

#include <algorithm>

SectionView::SectionView (SectionViewDelegate* delegateToUse, int indexToUse, Section* sectionShown)
    : section (sectionShown)
    , index (indexToUse)
    , clock ([]
             { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); })
    , leftHandle (SectionHandle::left, sectionShown)
    , rightHandle (SectionHandle::right, sectionShown)
    , eraseButton (sectionShown)
    , delegate (delegateToUse)
{
    themeIcon.setImage (icons::getImage (BinaryData::brandMelodyIcon_png, BinaryData::brandMelodyIcon_pngSize),
                        juce::RectanglePlacement::centred);
    themeIcon.setInterceptsMouseClicks (false, false);

    addAndMakeVisible ({ &leftHandle, &rightHandle, &themeIcon, &nameLabel, &eraseButton });

    eraseButton.onClick = [this]
    {
        if (delegate != nullptr)
            delegate->removeSectionRequested (this, true);
    };

    nameLabel.setInterceptsMouseClicks (false, true);

    // The call above made these three visible too; they stay hidden until mouseEnter.
    eraseButton.setVisible (false);
    leftHandle.setVisible (false);
    rightHandle.setVisible (false);
}

SectionView::~SectionView() = default;

void SectionView::hideEraseButton()
{
    eraseButton.setVisible (false);
}

void SectionView::setHandlesVisible (bool show)
{
    leftHandle.setVisible (show && ! isFirst);
    rightHandle.setVisible (show && ! isLast);
}

//==============================================================================
bool SectionView::inLeftZone (int x) const noexcept
{
    return x < handleWidth && ! isFirst;
}

bool SectionView::inRightZone (int x) const noexcept
{
    // In a box 200 px wide the left zone is x 0 to 23 and this one starts at 177; in a box 30 px
    // wide the two overlap from x 7 to 23.
    return x > getWidth() - handleWidth && ! isLast;
}

float SectionView::pointerProportion (const juce::MouseEvent& e) const
{
    const auto parentWidth = (float) getParentWidth();
    // e.x counts from the box, so getX() shifts it into the lane: x 50 in a box at 100, in a lane
    // 600 px wide, gives 150 / 600 = 0.25.
    return parentWidth > 0.0f ? (float) (e.x + getX()) / parentWidth : 0.0f;
}

float SectionView::offsetProportion (const juce::MouseEvent& e) const
{
    const auto parentWidth = (float) getParentWidth();
    return parentWidth > 0.0f ? (float) (e.x - mouseDownX) / parentWidth : 0.0f;
}

//==============================================================================
void SectionView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (inLeftZone (e.x) || inRightZone (e.x) ? juce::MouseCursor::LeftRightResizeCursor
                                                          : juce::MouseCursor::ParentCursor);
}

void SectionView::mouseEnter (const juce::MouseEvent&)
{
    setHandlesVisible (true);
    eraseButton.setVisible (true);
}

void SectionView::mouseExit (const juce::MouseEvent& e)
{
    leftHandle.setVisible (false);
    rightHandle.setVisible (false);
    isResizing = false;

    // Moving onto the erase button leaves the box for its child: keep the
    // button while the pointer is still within the box. (Asking the
    // framework whether the mouse is over the box or a child fails here: at
    // the exit the box itself no longer counts, and the button disappeared
    // under the pointer.)
    if (! getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
        eraseButton.setVisible (false);
}

void SectionView::mouseDown (const juce::MouseEvent& e)
{
    mouseDownX = e.x;
}

void SectionView::mouseDrag (const juce::MouseEvent& e)
{
    const auto left = inLeftZone (e.x);

    // Once isDragging is set, crossing a grip zone cannot turn a move of the box into a resize.
    if ((left || inRightZone (e.x)) && ! isResizing && ! isDragging)
    {
        // The zone that was hit decides, the left one first: in a box
        // narrower than both grips a press on the left grip must not move
        // the right boundary.
        resizingRightHandle = ! left;
        isResizing = true;
    }
    else
    {
        isDragging = true;
        repaint();
    }

    if (delegate == nullptr)
        return;

    // Resizing is tested first because later events of a grip drag take the else branch above and
    // set isDragging as well, yet must go on moving the boundary.
    if (isResizing)
    {
        delegate->sectionBoundaryDragged (this, resizingRightHandle, pointerProportion (e), false);
    }
    else
    {
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        delegate->sectionMoved (this, offsetProportion (e), false);
    }
}

void SectionView::mouseUp (const juce::MouseEvent& e)
{
    const auto wasResizing = isResizing;
    const auto wasDragging = isDragging;

    // Cleared first: a report may lead the owner to rebuild the boxes, and
    // this one must not be touched after that.
    isResizing = false;
    isDragging = false;

    if (delegate == nullptr)
        return;

    if (wasResizing)
    {
        delegate->sectionBoundaryDragged (this, resizingRightHandle, pointerProportion (e), true);
        return;
    }

    if (wasDragging)
    {
        delegate->sectionMoved (this, offsetProportion (e), true);
        return;
    }

    repaint();

    const auto now = clock != nullptr ? clock() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
    // hasBeenClicked keeps the initial lastClickTime of 0 from counting as a click. Every click
    // restarts the interval, so clicks at 1000, 1300 and 1600 ms report two double clicks.
    const auto isDoubleClick = hasBeenClicked && now - lastClickTime < doubleClickInterval;
    lastClickTime = now;
    hasBeenClicked = true;

    // sectionClicked may lead to this box being destroyed; the pointer then turns null and the
    // test below stops before delegate is read.
    const juce::Component::SafePointer<SectionView> self (this);
    delegate->sectionClicked (this);

    if (isDoubleClick && self != nullptr)
        delegate->sectionDoubleClicked (this);
}

//==============================================================================
void SectionView::paint (juce::Graphics& g)
{
    // Half of the 3 px outline falls outside the rectangle, so the 1.5 px inset keeps it within
    // the bounds.
    auto area = juce::Rectangle<float> (1.5f, 1.5f, (float) getWidth() - 3.0f, (float) getHeight() - 3.0f);

    if (isDragging)
    {
        leftHandle.setVisible (false);
        rightHandle.setVisible (false);
        // A dragged box is drawn 4 px smaller on each side; max keeps the size from going negative
        // in a box under 11 px.
        area = { 5.5f, 5.5f, std::max ((float) getWidth() - 11.0f, 0.0f), std::max ((float) getHeight() - 11.0f, 0.0f) };
    }

    const auto colour = sectionTypeColour (section != nullptr ? (int) section->type : -1);
    g.setColour (colour);
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (colour.brighter (0.22f));
    g.drawRoundedRectangle (area, 8.0f, 3.0f);
}

void SectionView::resized()
{
    // The icon and name follow the section only when resized runs, so a change of type or
    // usesTheme needs that call even at an unchanged size.
    themeIcon.setVisible (section != nullptr && section->usesTheme);

    nameLabel.setBounds (6, 6, getWidth(), 24);
    nameLabel.setFont (getAppFont (6));
    nameLabel.setText (section != nullptr ? juce::String (scorePartTypeName ((int) section->type)) : juce::String(),
                       juce::dontSendNotification);

    // Font and text must be set before this measurement. A name 60 px wide puts the icon at x 6 +
    // 60 + 10 = 76.
    const auto textWidth = nameLabel.getFont().getStringWidthFloat (nameLabel.getText());
    themeIcon.setBounds ((int) ((float) nameLabel.getX() + textWidth + 10.0f), 9, 19, 19);
    // At width 200 the button covers x 170 to 194, partly over the right grip from 176; added
    // last, it is drawn on top.
    eraseButton.setBounds ((int) ((double) getWidth() - handleWidth - 6.0), 6, 24, 24);
    leftHandle.setBounds (0, 0, handleWidth, getHeight());
    rightHandle.setBounds (getWidth() - handleWidth, 0, handleWidth, getHeight());
}
