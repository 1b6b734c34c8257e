/*
 * Arranges filterable chips in centred rows and keeps one of them selected. Adding a chip,
 * resizing the group or an explicit call leads to layoutChips, which turns the filter into a list
 * of widths, has planRows compute positions and moves the shown chips there. Layout never resizes
 * the group itself; it only publishes contentHeight for the owner. Clicks and hovers travel from a
 * chip to the owner as the chip's index, which stays valid because chips are only ever appended
 * until destruction.
 */
#include "CloudButtonGroup.h"

#include "ui/look/AppFonts.h"

namespace
{
constexpr int areaWidth = 640;
constexpr int chipGap = 24;
constexpr int chipHeight = 48;
constexpr int rowStep = 66;
} // namespace

class CloudButtonGroup::ChipLook final : public juce::LookAndFeel_V4
{
public:
    ChipLook()
    {
        // The chip paints its own gradient pill: the plain drawing on top
        // only lightens it under the pointer and draws the text.
        setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        // LookAndFeel_V4 takes the outline of a text button from this combo box colour.
        setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    juce::Font getTextButtonFont (juce::TextButton&, int) override
    {
        return getAppFont (6);
    }
};

CloudButtonGroup::CloudButtonGroup()
    : look (std::make_unique<ChipLook>())
{
}

CloudButtonGroup::~CloudButtonGroup()
{
    // The look is declared after the chips and would be destroyed before them, so they must drop
    // their pointers to it first.
    for (auto& chip : chips)
        chip->setLookAndFeel (nullptr);

    chips.clear();
}

// Works on widths alone and touches no component. Widths of 300, 300 and 200 put the first two in
// one row, as 300 + 24 + 300 = 624 is below 640. That row starts at x = (640 - 624) / 2 = 8, with
// its second chip at 332. The third chip goes to x = 220, y = 66, and the height is 66 + 48 = 114.
// Without any shown chip the height is still 48.
CloudButtonGroup::Placement CloudButtonGroup::planRows (const std::vector<int>& widths)
{
    Placement placement;
    placement.bounds.resize (widths.size());

    const auto nextShown = [&widths] (size_t from)
    {
        for (auto i = from; i < widths.size(); ++i)
            if (widths[i] > 0)
                return i;

        return widths.size();
    };

    int y = 0;
    std::vector<size_t> row;
    int rowWidth = 0;

    for (auto i = nextShown (0); i < widths.size(); i = nextShown (i + 1))
    {
        rowWidth += (row.empty() ? 0 : chipGap) + widths[i];
        row.push_back (i);

        const auto next = nextShown (i + 1);
        const auto nextWidth = next < widths.size() ? widths[next] : 0;

        // The comparison is strict: a row that would come to exactly 640 px is broken before the
        // next chip.
        if (nextWidth != 0 && rowWidth + chipGap + nextWidth < areaWidth)
            continue;

        auto x = static_cast<int> ((areaWidth - rowWidth) * 0.5);

        for (auto index : row)
        {
            placement.bounds[index] = { x, y, widths[index], chipHeight };
            x += widths[index] + chipGap;
        }

        if (row.back() + 1 != widths.size())
            y += rowStep;

        row.clear();
        rowWidth = 0;
    }

    placement.contentHeight = y + chipHeight;
    return placement;
}

int CloudButtonGroup::chipWidthFor (const juce::String& chipText)
{
    // Up to five characters give the minimum of 100; ten give 140.
    return juce::jmax (8 * chipText.length() + 60, 100);
}

int CloudButtonGroup::addChip (const juce::String& chipText, int colourIndex)
{
    const auto index = static_cast<int> (chips.size());
    // The reference stays valid when the vector grows, since the vector holds pointers and the
    // chip itself does not move.
    auto& chip = *chips.emplace_back (std::make_unique<CloudButton> (chipText, colourIndex));
    chip.setLookAndFeel (look.get());
    chip.onClick = [this, index]
    { chipClicked (index); };
    chip.onMouseEnter = [this, index]
    {
        if (onHover)
            onHover (index);
    };
    addAndMakeVisible ({ &chip });
    layoutChips();
    return index;
}

CloudButton* CloudButtonGroup::getChip (int index) const
{
    return juce::isPositiveAndBelow (index, getNumChips()) ? chips[static_cast<size_t> (index)].get() : nullptr;
}

void CloudButtonGroup::layoutChips()
{
    std::vector<int> widths;
    widths.reserve (chips.size());

    for (auto& chip : chips)
    {
        const auto text = chip->getButtonText();
        const auto shown = filterText.isEmpty() || text.containsIgnoreCase (filterText);
        const auto width = chipWidthFor (text);
        chip->setVisible (shown);
        chip->setSize (width, chipHeight);
        // A width of 0 tells planRows to skip the chip. A hidden chip keeps its old position and
        // its toggle state, so filtering does not change the selection.
        widths.push_back (shown ? width : 0);
    }

    const auto placement = planRows (widths);

    for (size_t i = 0; i < chips.size(); ++i)
        if (widths[i] > 0)
            chips[i]->setTopLeftPosition (placement.bounds[i].getPosition());

    contentHeight = placement.contentHeight;
}

void CloudButtonGroup::resized()
{
    layoutChips();
}

void CloudButtonGroup::chipClicked (int index)
{
    // Clicking the selected chip again leaves it on and still runs onSelect. The states change
    // silently, as a notification would count as a click and lead back here, and they are all set
    // before the owner is told.
    for (size_t i = 0; i < chips.size(); ++i)
        chips[i]->setToggleState (static_cast<int> (i) == index, juce::dontSendNotification);

    if (onSelect)
        onSelect (index);
}
