#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

/**
    One chip of a CloudButtonGroup: a toggle button painted as a rounded pill
    with a diagonal two-colour gradient picked by its colour index, fully
    opaque while hovered or on and at 70 % otherwise, under the ordinary
    button drawing of its look-and-feel.

    Message thread only.
*/
class CloudButton final : public juce::TextButton
{
public:
    CloudButton (const juce::String& buttonText, int colourIndex);

    /** The gradient's two colours for a colour index: pair index % 7, pair 0
        for a negative remainder. Painting replaces their alpha with the
        chip's opacity. */
    static std::pair<juce::Colour, juce::Colour> getColourPair (int colourIndex);

    int getColourIndex() const noexcept { return colourIndex; }
    bool isHovered() const noexcept { return hovered; }

    /** Run after the pointer entered the chip. */
    std::function<void()> onMouseEnter;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

protected:
    void paint (juce::Graphics&) override;

private:
    int colourIndex = 0;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudButton)
};
