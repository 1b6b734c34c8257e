/*
 * Builds the background of a column of rows as one path and derives control positions from the
 * same row heights. layout() has to run before paint() and again after a width change, because
 * paint() fills the stored path; the position methods read the heights directly and don't depend
 * on it.
 */
#include "PopUpPanels.h"

#include "ui/look/Palette.h"

#include <numeric>

GroupedRowPanels::GroupedRowPanels (std::vector<int> heights)
    : rowHeights (std::move (heights))
{
}

void GroupedRowPanels::layout (int width)
{
    panels.clear();

    const auto w = (float) juce::jmax (0, width);
    // Wraps to a huge value when there are no rows, which does no harm as the loop is then
    // skipped.
    const auto last = rowHeights.size() - 1;
    int top = 0;

    for (size_t i = 0; i < rowHeights.size(); ++i)
    {
        const auto h = (float) juce::jmax (0, rowHeights[i] - 1);
        const bool first = i == 0;
        const bool bottom = i == last && ! first;

        if (first || bottom)
            panels.addRoundedRectangle (0.0f, (float) top, w, h,
                                        juce::jmin (cornerSize, w / 2.0f), juce::jmin (cornerSize, h / 2.0f),
                                        first, first, bottom, bottom);
        else
            panels.addRectangle (0.0f, (float) top, w, h);

        top += rowHeights[i];
    }
}

void GroupedRowPanels::paint (juce::Graphics& g) const
{
    g.setColour (panelColour());
    g.fillPath (panels);
}

int GroupedRowPanels::getRowTop (size_t row) const
{
    // Clamped, so a row past the end gives the total height.
    const auto end = rowHeights.begin() + (std::ptrdiff_t) juce::jmin (row, rowHeights.size());
    return std::accumulate (rowHeights.begin(), end, 0);
}

int GroupedRowPanels::getTotalHeight() const
{
    return getRowTop (rowHeights.size());
}

juce::Rectangle<int> GroupedRowPanels::getControlBounds (size_t row, int width) const
{
    const auto height = row < rowHeights.size() ? rowHeights[row] : 0;
    // Row 0 of height 52 in a width of 300 gives x 16, y 6, width 268, height 40.
    return { margin, getRowTop (row) + (height - controlHeight) / 2, width - 2 * margin, controlHeight };
}

juce::Colour GroupedRowPanels::panelColour()
{
    return Palette::panel.withAlpha ((juce::uint8) 0xe6);
}

void layoutTitleAndButtonPair (const GroupedRowPanels& rows, int width, juce::Component& title,
                               juce::Component& leftButton, juce::Component& rightButton)
{
    title.setBounds (rows.getControlBounds (0, width));

    const auto buttonRow = rows.getControlBounds (1, width);
    const auto buttonWidth = buttonRow.getWidth() / 2 - 6;
    leftButton.setBounds (buttonRow.getX(), buttonRow.getY(), buttonWidth, GroupedRowPanels::controlHeight);
    // 22 is the margin plus half the gap. At width 300 the buttons are 128 wide, from 16 to 144
    // and from 156 to 284.
    rightButton.setBounds (buttonRow.getWidth() / 2 + 22, buttonRow.getY(), buttonWidth, GroupedRowPanels::controlHeight);
}
