#pragma once

#include "ui/selector/CloudButton.h"
#include "ui/widgets/ComponentBase.h"

#include <functional>
#include <memory>
#include <vector>

/**
    A cloud of CloudButton chips in centred rows inside a 640-px wide area,
    with radio selection (one chip on at a time) and a filter text that hides
    the chips whose text does not contain it.

    The owner adds chips with addChip, reads contentHeight to size the group
    (or the viewport that holds it) and hears about clicks and hovers through
    onSelect and onHover. The group paints nothing of its own.

    Message thread only.
*/
class CloudButtonGroup final : public ComponentBase
{
public:
    CloudButtonGroup();
    ~CloudButtonGroup() override;

    /** Where the chips go: the bounds of each chip (empty for a hidden one,
        marked by a width of 0 or less) and the height the rows need. */
    struct Placement
    {
        std::vector<juce::Rectangle<int>> bounds;
        int contentHeight = 0;
    };

    /** Rows of chips, each row closed when the next shown chip would reach
        the area's width or when no shown chip follows, centred in the area;
        rows are 66 px apart and chips 48 px high, 24 px apart. */
    static Placement planRows (const std::vector<int>& widths);

    /** The width of a chip showing that text: 8 px per character plus 60,
        at least 100. */
    static int chipWidthFor (const juce::String& chipText);

    /** Appends a chip and lays the chips out again; returns its index. */
    int addChip (const juce::String& chipText, int colourIndex);

    int getNumChips() const noexcept { return static_cast<int> (chips.size()); }
    CloudButton* getChip (int index) const;

    /** Shows only the chips whose text contains filterText, ignoring case
        (all when it is empty), sizes them and places them in rows; sets
        contentHeight. */
    void layoutChips();

    /** Run with a chip's index after a click switched it on. */
    std::function<void (int)> onSelect;

    /** Run with a chip's index when the pointer enters it. */
    std::function<void (int)> onHover;

    /** The height that the laid-out rows need. */
    int contentHeight = 0;

    /** Chips whose text contains it, ignoring case, are shown; call
        layoutChips after changing it. */
    juce::String filterText;

    //==============================================================================
    void resized() override;

private:
    /** The chips' look: the plain button drawing over the chips' gradient,
        with the application's text. */
    class ChipLook;

    void chipClicked (int index);

    std::vector<std::unique_ptr<CloudButton>> chips;
    std::unique_ptr<ChipLook> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudButtonGroup)
};
