#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The call-out box of the editor's pop-ups: a juce::CallOutBox on the
    desktop that keeps inside the area it is given and draws its own outline,
    with the arrow on whichever side of the box its target lies.

    pointAt() places it as the framework places its boxes (beside the target,
    on the side where it can come nearest), after shrinking its content where
    the box would not fit the area otherwise: a pop-up that must lay itself
    out smaller (the history's lists scroll) then does. The framework's own
    bubble takes its tip only on the top or left edge; this box builds its
    outline itself, so a box placed above or left of its target points at it
    too. The look draws the outline (drawCallOutBoxBackground), so the box
    paints in whatever look it is given.

    Launched modal and asynchronous like the framework's boxes: it owns its
    content and deletes itself, and then the content, once dismissed; it goes
    by itself when another program comes to the front.

    Message thread only.
*/
class PopUpCallOutBox final : public juce::CallOutBox
{
public:
    /** The edge of the box its arrow leaves from. */
    enum class ArrowSide
    {
        none,
        top,
        bottom,
        left,
        right,
    };

    /** Where a box goes and where its arrow's tip is, in screen pixels. */
    struct Placement
    {
        juce::Rectangle<int> bounds;
        juce::Point<float> tip;
        ArrowSide side = ArrowSide::none;
    };

    /** Shows `content` (already sized) in a new box on the desktop, pointing
        at `target` (screen pixels) with an arrow of `arrowSize` (0: none),
        modal and asynchronous. Place it with pointAt(). */
    static PopUpCallOutBox& launchAsynchronously (std::unique_ptr<juce::Component> content,
                                                  juce::Rectangle<int> target, float arrowSize);

    /** Points the box at `target` inside `area` (both screen pixels): the
        content shrinks where the box would not fit the area, then the box
        goes beside the target, inside the area. The box keeps both and
        places itself again when its content changes size. */
    void pointAt (juce::Rectangle<int> target, juce::Rectangle<int> area);

    ArrowSide getArrowSide() const noexcept { return placement.side; }

    /** The component the box was opened from (the page). The box goes when
        its window moves or changes size, as the framework's boxes go when
        their window is dragged; not when the window manager only raises or
        brings back the window, which may come just after the box opened. */
    void setOwner (juce::Component& owner);

    /** The outline the look fills: the rounded body with its arrow, in the
        box's own pixels. */
    const juce::Path& getOutline() const noexcept { return outline; }

    /** Where a box of `contentSize` with `border` on every side goes, with
        the tip of an arrow of `arrowSize`: the framework's choice, the side
        from which the box comes nearest to the target while inside `area`. */
    static Placement place (juce::Point<int> contentSize, int border, float arrowSize,
                            juce::Rectangle<int> target, juce::Rectangle<int> area);

    /** The size that content of `wanted` size takes in a box with `border`
        on every side inside `area`: unchanged where it fits, otherwise shrunk
        in the dimension that does not fit. */
    static juce::Point<int> fitContent (juce::Point<int> wanted, juce::Rectangle<int> area, int border) noexcept;

    /** A rounded body with an arrow on one side whose tip is at `tip`; the
        arrow's base, 2 x `arrowHalfBase` wide, stays on the side's straight
        part. No arrow for ArrowSide::none or a tip that is not outside the
        body on that side. */
    static juce::Path makeOutline (juce::Rectangle<float> body, ArrowSide side, juce::Point<float> tip,
                                   float cornerSize, float arrowHalfBase);

    //==============================================================================
    /** @internal */
    void paint (juce::Graphics&) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void moved() override;
    /** @internal */
    void childBoundsChanged (juce::Component*) override;
    /** @internal */
    bool hitTest (int x, int y) override;
    /** @internal */
    void inputAttemptWhenModal() override;

private:
    //==============================================================================
    PopUpCallOutBox (juce::Component& content, juce::Rectangle<int> target, float arrowLength);
    friend struct PopUpCallOutBoxOwner;

    void refreshOutline();

    juce::Component& content;
    float arrow = 0.0f;
    juce::Rectangle<int> targetArea, fitArea;
    juce::Component::SafePointer<juce::Component> owner;
    juce::Rectangle<int> ownerBounds;
    Placement placement;
    juce::Path outline;
    juce::Image shadowCache;
    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopUpCallOutBox)
};
