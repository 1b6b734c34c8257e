#include "PopUpCallOutBox.h"

#include "platform/desktop/DisplayConnection.h"

#include <algorithm>

namespace
{
/** How far the rounded body reaches beyond the content, as in the
    framework's boxes. */
constexpr float bodyGap = 4.5f;

/** The arrow's base is this much of its size wide on either side of its
    centre line, as in the framework's boxes. */
constexpr float halfBasePerSize = 0.7f;
} // namespace

/** Owns a launched box and its content while the box is modal, and deletes
    both when the modal state ends: the box first, then the content (whose
    destructor may run a close hook). */
struct PopUpCallOutBoxOwner final : public juce::ModalComponentManager::Callback
    , private juce::Timer
{
    PopUpCallOutBoxOwner (std::unique_ptr<juce::Component> c, juce::Rectangle<int> target, float arrowSize)
        : content (std::move (c))
        , box (*content, target, arrowSize)
    {
        box.setVisible (true);
        box.enterModalState (true, this);
        startTimer (200);
    }

    void modalStateFinished (int) override {}

    void timerCallback() override
    {
        // Another program came to the front: the box goes, as menus do, once
        // two checks in a row find the focus outside the program (as it
        // passes between the program's windows it may be nowhere a moment).
        // The server is asked: the framework's own flag drops while the
        // focus passes from one of the program's windows to the next, and a
        // focus event handled after the focus moved on to another program
        // raises it for good.
        if (platform::keyboardFocusIsInProgram())
        {
            checksInBackground = 0;
            return;
        }

        if (++checksInBackground >= 2)
            box.dismiss();
    }

    std::unique_ptr<juce::Component> content;
    PopUpCallOutBox box;
    int checksInBackground = 0;

    JUCE_DECLARE_NON_COPYABLE (PopUpCallOutBoxOwner)
};

//==============================================================================
PopUpCallOutBox& PopUpCallOutBox::launchAsynchronously (std::unique_ptr<juce::Component> content,
                                                        juce::Rectangle<int> target, float arrowSize)
{
    jassert (content != nullptr);
    return (new PopUpCallOutBoxOwner (std::move (content), target, arrowSize))->box;
}

PopUpCallOutBox::PopUpCallOutBox (juce::Component& c, juce::Rectangle<int> target, float arrowLength)
    : juce::CallOutBox (c, target, nullptr)
    , content (c)
    , arrow (arrowLength)
{
    setArrowSize (arrowLength);

    auto area = target;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (target))
        area = display->userArea;

    pointAt (target, area);
}

void PopUpCallOutBox::pointAt (juce::Rectangle<int> target, juce::Rectangle<int> area)
{
    const juce::ScopedValueSetter<bool> guard (placing, true);
    targetArea = target;
    fitArea = area;

    const auto border = getBorderSize();
    const auto size = fitContent ({ content.getWidth(), content.getHeight() }, area, border);
    content.setSize (size.x, size.y);

    // The framework keeps the target too: a click on it dismisses the box
    // without reaching the control beneath.
    updatePosition (target, area);

    placement = place (size, border, arrow, target, area);
    setBounds (placement.bounds);
    refreshOutline();
}

PopUpCallOutBox::Placement PopUpCallOutBox::place (juce::Point<int> contentSize, int border, float arrowSize,
                                                   juce::Rectangle<int> target, juce::Rectangle<int> area)
{
    Placement result;
    result.bounds = { contentSize.x + border * 2, contentSize.y + border * 2 };

    // For each side, the line along which the box's centre may slide while
    // the box touches the target with its arrow; the box goes where that
    // line, kept inside the area, comes nearest to the target's centre.
    const auto hw = result.bounds.getWidth() / 2;
    const auto hh = result.bounds.getHeight() / 2;
    const auto hwReduced = (float) (hw - border * 2);
    const auto hhReduced = (float) (hh - border * 2);
    const auto arrowIndent = (float) border - arrowSize;

    const juce::Point<float> tips[4] = { { (float) target.getCentreX(), (float) target.getBottom() },
                                         { (float) target.getRight(), (float) target.getCentreY() },
                                         { (float) target.getX(), (float) target.getCentreY() },
                                         { (float) target.getCentreX(), (float) target.getY() } };

    // Below the target the arrow leaves the box's top edge, and so on.
    const ArrowSide sides[4] = { ArrowSide::top, ArrowSide::left, ArrowSide::right, ArrowSide::bottom };

    const juce::Line<float> lines[4] = {
        { tips[0].translated (-hwReduced, (float) hh - arrowIndent), tips[0].translated (hwReduced, (float) hh - arrowIndent) },
        { tips[1].translated ((float) hw - arrowIndent, -hhReduced), tips[1].translated ((float) hw - arrowIndent, hhReduced) },
        { tips[2].translated (-((float) hw - arrowIndent), -hhReduced), tips[2].translated (-((float) hw - arrowIndent), hhReduced) },
        { tips[3].translated (-hwReduced, -((float) hh - arrowIndent)), tips[3].translated (hwReduced, -((float) hh - arrowIndent)) }
    };

    const auto centreArea = area.reduced (hw, hh).toFloat();
    const auto targetCentre = target.getCentre().toFloat();
    auto nearest = 1.0e9f;

    for (int i = 0; i < 4; ++i)
    {
        const juce::Line<float> constrained (centreArea.getConstrainedPoint (lines[i].getStart()),
                                             centreArea.getConstrainedPoint (lines[i].getEnd()));

        const auto centre = constrained.findNearestPointTo (targetCentre);
        auto distance = centre.getDistanceFrom (tips[i]);

        if (! centreArea.intersects (lines[i]))
            distance += 1000.0f;

        if (distance < nearest)
        {
            nearest = distance;
            result.tip = tips[i];
            result.side = arrowSize > 0.0f ? sides[i] : ArrowSide::none;
            result.bounds.setPosition ((int) (centre.x - (float) hw), (int) (centre.y - (float) hh));
        }
    }

    return result;
}

juce::Point<int> PopUpCallOutBox::fitContent (juce::Point<int> wanted, juce::Rectangle<int> area, int border) noexcept
{
    return { juce::jlimit (0, juce::jmax (0, area.getWidth() - 2 * border), wanted.x),
             juce::jlimit (0, juce::jmax (0, area.getHeight() - 2 * border), wanted.y) };
}

juce::Path PopUpCallOutBox::makeOutline (juce::Rectangle<float> body, ArrowSide side, juce::Point<float> tip,
                                         float cornerSize, float arrowHalfBase)
{
    const auto halfW = body.getWidth() / 2.0f;
    const auto halfH = body.getHeight() / 2.0f;
    const auto cw = juce::jmin (cornerSize, halfW);
    const auto ch = juce::jmin (cornerSize, halfH);
    const auto cw2 = cw * 2.0f;
    const auto ch2 = ch * 2.0f;
    const auto pi = juce::MathConstants<float>::pi;

    const auto outside = (side == ArrowSide::top && tip.y < body.getY()) || (side == ArrowSide::bottom && tip.y > body.getBottom()) || (side == ArrowSide::left && tip.x < body.getX()) || (side == ArrowSide::right && tip.x > body.getRight());
    const auto arrowOn = [&] (ArrowSide s)
    { return outside && arrowHalfBase > 0.0f && side == s; };

    // The base's centre on the side, kept off the rounded corners; a tip
    // beyond that range gets a slanted arrow, still pointing at it.
    const auto baseCentre = [arrowHalfBase] (float wanted, float start, float end, float corner, float half)
    {
        const auto inset = juce::jmax (0.0f, juce::jmin (half - 1.0f, corner + arrowHalfBase));
        return juce::jlimit (start + inset, juce::jmax (start + inset, end - inset), wanted);
    };

    juce::Path path;
    path.startNewSubPath (body.getX() + cw, body.getY());

    if (arrowOn (ArrowSide::top))
    {
        const auto x = baseCentre (tip.x, body.getX(), body.getRight(), cw, halfW);
        path.lineTo (x - arrowHalfBase, body.getY());
        path.lineTo (tip);
        path.lineTo (x + arrowHalfBase, body.getY());
    }

    path.lineTo (body.getRight() - cw, body.getY());
    path.addArc (body.getRight() - cw2, body.getY(), cw2, ch2, 0.0f, pi * 0.5f);

    if (arrowOn (ArrowSide::right))
    {
        const auto y = baseCentre (tip.y, body.getY(), body.getBottom(), ch, halfH);
        path.lineTo (body.getRight(), y - arrowHalfBase);
        path.lineTo (tip);
        path.lineTo (body.getRight(), y + arrowHalfBase);
    }

    path.lineTo (body.getRight(), body.getBottom() - ch);
    path.addArc (body.getRight() - cw2, body.getBottom() - ch2, cw2, ch2, pi * 0.5f, pi);

    if (arrowOn (ArrowSide::bottom))
    {
        const auto x = baseCentre (tip.x, body.getX(), body.getRight(), cw, halfW);
        path.lineTo (x + arrowHalfBase, body.getBottom());
        path.lineTo (tip);
        path.lineTo (x - arrowHalfBase, body.getBottom());
    }

    path.lineTo (body.getX() + cw, body.getBottom());
    path.addArc (body.getX(), body.getBottom() - ch2, cw2, ch2, pi, pi * 1.5f);

    if (arrowOn (ArrowSide::left))
    {
        const auto y = baseCentre (tip.y, body.getY(), body.getBottom(), ch, halfH);
        path.lineTo (body.getX(), y + arrowHalfBase);
        path.lineTo (tip);
        path.lineTo (body.getX(), y - arrowHalfBase);
    }

    path.lineTo (body.getX(), body.getY() + ch);
    path.addArc (body.getX(), body.getY(), cw2, ch2, pi * 1.5f, pi * 2.0f - 0.05f);
    path.closeSubPath();
    return path;
}

//==============================================================================
void PopUpCallOutBox::paint (juce::Graphics& g)
{
    getLookAndFeel().drawCallOutBoxBackground (*this, g, outline, shadowCache);
}

void PopUpCallOutBox::resized()
{
    juce::CallOutBox::resized();
    refreshOutline();
}

void PopUpCallOutBox::setOwner (juce::Component& newOwner)
{
    owner = &newOwner;
    ownerBounds = newOwner.getScreenBounds();
}

void PopUpCallOutBox::inputAttemptWhenModal()
{
    const auto& sources = juce::Desktop::getInstance().getMouseSources();

    // A button held in the box (a slider's thumb dragged) cannot be a click
    // outside it: the call comes from the window manager configuring the
    // frame of the window under the box meanwhile.
    const auto dragsInTheBox = std::any_of (sources.begin(), sources.end(), [this] (const juce::MouseInputSource& source)
                                            {
                                                const auto* c = source.getComponentUnderMouse();
                                                return source.isDragging() && c != nullptr && (c == this || isParentOf (c));
                                            });

    const auto clickedOutside = ! dragsInTheBox
                             && (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
                                 || std::any_of (sources.begin(), sources.end(), [] (const juce::MouseInputSource& source)
                                                 { return source.isDragging(); }));

    // A click outside the box goes to the framework, which closes it.
    if (owner == nullptr || clickedOutside)
    {
        juce::CallOutBox::inputAttemptWhenModal();
        return;
    }

    // Otherwise the window manager configured the frame of a window under
    // the box. The window's place is read once that event has been handled:
    // moved or resized, the box goes; raised or brought back where it was,
    // the box stays.
    juce::MessageManager::callAsync ([box = SafePointer<PopUpCallOutBox> (this)]
                                     {
                                         if (box != nullptr && box->isCurrentlyModal (false)
                                             && (box->owner == nullptr || box->owner->getScreenBounds() != box->ownerBounds))
                                             box->juce::CallOutBox::inputAttemptWhenModal();
                                     });
}

void PopUpCallOutBox::moved()
{
    juce::CallOutBox::moved();
    refreshOutline();
}

void PopUpCallOutBox::childBoundsChanged (juce::Component*)
{
    if (! placing)
        pointAt (targetArea, fitArea);
}

bool PopUpCallOutBox::hitTest (int x, int y)
{
    return outline.contains ((float) x, (float) y);
}

void PopUpCallOutBox::refreshOutline()
{
    shadowCache = {};
    const auto body = getLocalArea (&content, content.getLocalBounds().toFloat()).expanded (bodyGap);
    outline = makeOutline (body, placement.side, placement.tip - getPosition().toFloat(),
                           getLookAndFeel().getCallOutBoxCornerSize (*this), arrow * halfBasePerSize);
    repaint();
}
