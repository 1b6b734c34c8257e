/*
 * Paints a round button straight from its section's colour and an icon, and takes itself off
 * screen when the pointer moves from it to a place outside its parent.
 */
#include "EraseSectionButton.h"

#include "BinaryData.h"
#include "model/project/Section.h"
#include "ui/editor/SectionTypeColour.h"
#include "ui/look/Icons.h"

EraseSectionButton::EraseSectionButton (Section* sectionShown)
    : juce::TextButton ("X", "X")
    , section (sectionShown)
    , closeIcon (icons::getImage (BinaryData::closeIcon_png, BinaryData::closeIcon_pngSize))
{
    setWantsKeyboardFocus (false);
    // Without this a click could still pass the focus on to a parent that wants it.
    setMouseClickGrabsKeyboardFocus (false);
}

void EraseSectionButton::paint (juce::Graphics& g)
{
    auto colour = sectionTypeColour (section != nullptr ? (int) section->type : -1);

    if (isMouseOver (false) && ! isMouseButtonDown (false))
        colour = colour.brighter (0.2f);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (colour);
    g.fillEllipse (0.0f, 0.0f, w, h);

    if (closeIcon.isValid())
    {
        const auto s = h * 0.75f;
        g.drawImage (closeIcon, juce::Rectangle<int> ((int) ((w - s) * 0.5f), (int) ((h - s) * 0.5f), (int) s, (int) s).toFloat());
    }
}

void EraseSectionButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);

    // The pointer position is converted to the box's coordinates; a move onto the rest of the box
    // keeps the button visible.
    if (auto* box = getParentComponent())
        if (! box->getLocalBounds().toFloat().contains (e.getEventRelativeTo (box).position))
            setVisible (false);
}
