/*
 * Paints a tab as fill, frame and caption in that order, with the toggle state alone telling the
 * front tab from the others.
 */
#include "TabbedComponentLookAndFeel.h"

#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

void TabbedComponentLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto bounds = button.getLocalBounds();
    const auto front = button.getToggleState();

    g.setColour (front ? FixedColours::accent : juce::Colours::transparentBlack);
    g.fillRect (bounds);
    g.setColour (front ? Palette::text : juce::Colours::transparentBlack);
    g.drawRect (bounds, 2);

    g.setFont (getAppFont (3).withHeight (16.0f));
    g.setColour (front ? Palette::text : Palette::text.withAlpha ((juce::uint8) 0x99));
    // One line only: a caption too long for the tab is squeezed, then shortened.
    g.drawFittedText (button.getButtonText(), bounds, juce::Justification::centred, 1, 0.0f);
}
