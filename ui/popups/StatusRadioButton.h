#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/**
    A row of four coloured circles of which exactly one is selected: the
    colour status of a snapshot. A press or a drag selects the circle under
    the pointer; the space between circles selects nothing.

    The circles' diameter is the component's height less 4 px, the gap
    between them half a diameter, the first starts 16 px from the left.

    Message thread only.
*/
class StatusRadioButton final : public juce::Component
{
public:
    StatusRadioButton();

    /** Called after the selection changed, with the new index and its
        colour; not called for the initial selection. */
    std::function<void (int index, juce::Colour colour)> onChange;

    static constexpr int numStatuses = 4;

    /** The status colours, in order: red, blue, yellow, pink. */
    static const std::array<juce::Colour, numStatuses> colours;

    /** Selects a circle, repaints and reports the change; does nothing for
        the circle already selected or an index outside 0 ... 3. */
    void setSelected (int index);

    int getSelectedIndex() const noexcept          { return selectedIndex; }
    juce::Colour getSelectedColour() const noexcept { return colours[(size_t) selectedIndex]; }

    /** The square that circle `index` fills, in this component's space. */
    juce::Rectangle<float> getCircleBounds (int index) const noexcept;

    /** The circle under a point, or -1 between and around the circles. */
    int circleAt (juce::Point<float> position) const noexcept;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

private:
    //==============================================================================
    void selectAt (juce::Point<float> position);

    int selectedIndex = 0;
    float circleDiameter = 10.0f;
    float circleGap = 12.0f;
    float firstCircleX = 0.0f;
    float centreY = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusRadioButton)
};
