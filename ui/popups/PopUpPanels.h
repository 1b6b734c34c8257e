#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The background of the small pop-ups: a column of grouped rows, one panel
    per row, each drawn one pixel shorter than its row so that the call-out
    box shows through as a thin line between rows. The first panel has its
    top corners rounded, the last its bottom corners (corner 8, or less when
    the panel is too small for it).

    The pop-up keeps one of these, lays it out from resized() (the path is
    built there, not in paint) and fills it from paint(). Sizes are in pixels
    of the pop-up. Message thread only.
*/
class GroupedRowPanels
{
public:
    /** The row heights from the top; a title row is usually 52 px. */
    explicit GroupedRowPanels (std::vector<int> heights);

    /** Rebuilds the panels for the pop-up's width. */
    void layout (int width);

    /** Fills the panels laid out last. */
    void paint (juce::Graphics& g) const;

    /** Where row `row` starts (the sum of the rows above it). */
    int getRowTop (size_t row) const;

    /** The sum of all row heights: the pop-up's natural height. */
    int getTotalHeight() const;

    /** A control of the standard height centred in a row, inset by the
        standard margin left and right. */
    juce::Rectangle<int> getControlBounds (size_t row, int width) const;

    const std::vector<int>& getRowHeights() const noexcept   { return rowHeights; }

    /** The panel colour: the panel colour of the palette, slightly
        translucent. */
    static juce::Colour panelColour();

    static constexpr int controlHeight = 40;
    static constexpr int margin = 16;
    static constexpr float cornerSize = 8.0f;

private:
    std::vector<int> rowHeights;
    juce::Path panels;
};

/** The two-row layout of the confirmation-style pop-ups: a title across the
    first row and two equal buttons side by side in the second, 12 px apart,
    inside the standard margins. */
void layoutTitleAndButtonPair (const GroupedRowPanels& rows, int width, juce::Component& title,
                               juce::Component& leftButton, juce::Component& rightButton);
