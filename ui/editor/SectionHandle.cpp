#include "SectionHandle.h"

#include "model/project/Section.h"
#include "ui/editor/SectionTypeColour.h"

SectionHandle::SectionHandle (int sideToUse, Section* sectionShown)
    : side (sideToUse)
    , section (sectionShown)
{
    setInterceptsMouseClicks (false, false);
}

void SectionHandle::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    gripPath.clear();
    gripPath.startNewSubPath (w * 0.5f, h * 0.3f);
    gripPath.lineTo (w * 0.5f, h * 0.7f);
}

void SectionHandle::paint (juce::Graphics& g)
{
    const auto type = section != nullptr ? (int) section->type : -1;
    g.setColour (sectionTypeColour (type).brighter (0.22f));

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The fill runs past the handle's inner edge, so only the corners on the
    // box's outer edge show, lined up with the box outline.
    if (side == left)
        g.fillRoundedRectangle (1.5f, 1.5f, w + 8.0f, h - 3.0f, 8.0f);
    else if (side == right)
        g.fillRoundedRectangle (-9.5f, 1.5f, w + 8.0f, h - 3.0f, 8.0f);

    g.setColour (juce::Colours::white);
    g.strokePath (gripPath, juce::PathStrokeType (3.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
}
