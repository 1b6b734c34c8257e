/*
 * Draws a row of coloured circles and lets the pointer pick one. resized() derives the measures
 * from the height, and getCircleBounds() turns them into squares that painting and hit-testing
 * share. Presses and drags go through selectAt() to setSelected(), the one place where the
 * selection changes.
 */
#include "StatusRadioButton.h"

#include "ui/look/Palette.h"

const std::array<juce::Colour, StatusRadioButton::numStatuses> StatusRadioButton::colours {
    juce::Colour (0xffba2e0b), juce::Colour (0xff3339ec), juce::Colour (0xffd6bb24), juce::Colour (0xffff0055)
};

StatusRadioButton::StatusRadioButton()
{
    setWantsKeyboardFocus (false);
}

void StatusRadioButton::setSelected (int index)
{
    // A drag calls this again and again over the same circle; the first test limits onChange to
    // one call per real change.
    if (index == selectedIndex || index < 0 || index >= numStatuses)
        return;

    selectedIndex = index;
    repaint();

    if (onChange)
        onChange (index, colours[(size_t) index]);
}

juce::Rectangle<float> StatusRadioButton::getCircleBounds (int index) const noexcept
{
    // At a height of 25 the diameter is 21 and the gap 10.5, so circle 1 starts at 31.5 + 16 =
    // 47.5, with its top at 12.5 - 10.5 = 2.
    return { (float) index * (circleDiameter + circleGap) + firstCircleX, centreY - circleDiameter / 2.0f,
             circleDiameter, circleDiameter };
}

int StatusRadioButton::circleAt (juce::Point<float> position) const noexcept
{
    for (int i = 0; i < numStatuses; ++i)
    {
        if (getCircleBounds (i).contains (position))
            return i;
    }

    return -1;
}

void StatusRadioButton::paint (juce::Graphics& g)
{
    for (int i = 0; i < numStatuses; ++i)
    {
        const auto square = getCircleBounds (i);
        g.setColour (colours[(size_t) i]);
        g.fillEllipse (square);

        if (i == selectedIndex)
        {
            g.setColour (Palette::text);
            g.drawEllipse (square, 2.0f);
        }
    }
}

void StatusRadioButton::resized()
{
    const auto h = (float) getHeight();
    firstCircleX = 16.0f;
    centreY = h * 0.5f;
    circleDiameter = h - 4.0f;
    circleGap = (h - 4.0f) * 0.5f;
}

void StatusRadioButton::mouseDown (const juce::MouseEvent& event)
{
    selectAt (event.position);
}

void StatusRadioButton::mouseDrag (const juce::MouseEvent& event)
{
    selectAt (event.position);
}

void StatusRadioButton::selectAt (juce::Point<float> position)
{
    const auto index = circleAt (position);

    if (index >= 0)
        setSelected (index);
}
