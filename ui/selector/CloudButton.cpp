/*
 * Paints a gradient pill and lets the ordinary text button draw over it. The pointer handlers keep
 * a hover flag, which painting combines with the toggle state to choose the opacity. Because the
 * button drawing comes last, the look-and-feel in use needs a transparent button background, or it
 * would cover the pill.
 */
#include "CloudButton.h"

#include <array>
#include <cmath>

CloudButton::CloudButton (const juce::String& buttonText, int index)
    : juce::TextButton (buttonText)
    , colourIndex (index)
{
}

std::pair<juce::Colour, juce::Colour> CloudButton::getColourPair (int index)
{
    static const std::array<std::pair<juce::uint32, juce::uint32>, 7> pairs{ {
        { 0xff3a22e1, 0xff620c90 },
        { 0xff2594ff, 0xff5533ff },
        { 0xffbd344b, 0xff082440 },
        { 0xff172368, 0xffe249af },
        { 0xffb0325e, 0xfffaa681 },
        { 0xffffec2a, 0xffdd5789 },
        { 0xff21bdb8, 0xff280684 },
    } };

    // In C++ the remainder takes the sign of the index: 9 gives pair 2, while -1 gives -1 and
    // falls back to pair 0.
    const auto remainder = index % 7;
    const auto& pair = pairs[static_cast<size_t> (remainder < 0 ? 0 : remainder)];
    return { juce::Colour (pair.first), juce::Colour (pair.second) };
}

void CloudButton::mouseEnter (const juce::MouseEvent& e)
{
    // Set before the callback runs, so that isHovered is already true inside it. The base class
    // call keeps the button's own over state up to date.
    hovered = true;
    juce::TextButton::mouseEnter (e);

    if (onMouseEnter)
        onMouseEnter();
}

void CloudButton::mouseExit (const juce::MouseEvent& e)
{
    hovered = false;
    juce::TextButton::mouseExit (e);
}

void CloudButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto alpha = static_cast<juce::uint8> (std::lround ((hovered || getToggleState() ? 1.0 : 0.7) * 255.0));
    const auto [first, second] = getColourPair (colourIndex);
    // The inset is half the 3 px outline, which keeps the whole stroke inside the component.
    const juce::Rectangle<float> pill (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f));

    g.setGradientFill (juce::ColourGradient (first.withAlpha (alpha), w, 0.0f, second.withAlpha (alpha), 0.0f, h, false));
    g.fillRoundedRectangle (pill, 20.0f);
    // The cast selects the 0 to 255 overload of withAlpha: 0x33 is 51 of 255, or 20 % white.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x33)));
    g.drawRoundedRectangle (pill, 20.0f, 3.0f);

    juce::TextButton::paint (g);
}
