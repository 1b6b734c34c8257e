/*
 * Covers a group of chips laid out in centred rows, from the pure row planning up to real chips
 * with clicks, hovers and painting. planRows turns a list of widths into bounds and a content
 * height, and a width of 0 stands for a hidden chip. The group derives the widths from the chips'
 * texts and its filter, and layoutChips has to run after the filter text changes. Clicks and
 * hovers reach the owner as chip indices through onSelect and onHover.
 */
#include "ui/selector/CloudButtonGroup.h"

#include "support/Gallery.h"
#include "support/SelectorFixtures.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

} // namespace

TEST (CloudButtonGroup, RowsAreCentredAndClosedBeforeTheyReach640)
{
    // Chips are 48 high with 24 between them, and rows start 66 apart. In the first case 120 + 24
    // + 200 = 344, so the row starts at (640 - 344) / 2 = 148. Adding 24 + 300 would make 668, so
    // the third chip opens a new row at y 66 and the content ends at 66 + 48 = 114.
    const struct
    {
        const char* what;
        std::vector<int> widths;
        std::vector<Rect> bounds;
        int contentHeight;
    } cases[] = {
        { "120, 200, 300", { 120, 200, 300 }, { { 148, 0, 120, 48 }, { 292, 0, 200, 48 }, { 170, 66, 300, 48 } }, 114 },
        { "one chip", { 100 }, { { 270, 0, 100, 48 } }, 48 },
        { "exactly 640 closes the row", { 308, 308 }, { { 166, 0, 308, 48 }, { 166, 66, 308, 48 } }, 114 },
        { "just below 640 stays in one row", { 307, 308 }, { { 0, 0, 307, 48 }, { 331, 0, 308, 48 } }, 48 },
        { "hidden chips take no room", { 100, 0, 100 }, { { 208, 0, 100, 48 }, {}, { 332, 0, 100, 48 } }, 48 },
        { "trailing hidden chips add a row step", { 100, 0 }, { { 270, 0, 100, 48 }, {} }, 114 },
        { "nothing shown", { 0, 0 }, { {}, {} }, 48 },
        { "no chips", {}, {}, 48 },
    };

    // The limit itself is excluded: 308 + 24 + 308 = 640 splits into two rows, while 307 + 24 +
    // 308 = 639 stays in one, its start of 0.5 cut to 0. A hidden chip gets empty bounds and no
    // gap, but one after the last shown chip still raises the height from 48 to 114.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto placement = CloudButtonGroup::planRows (c.widths);
        EXPECT_EQ (placement.bounds, c.bounds);
        EXPECT_EQ (placement.contentHeight, c.contentHeight);
    }
}

TEST (CloudButtonGroup, ChipsTakeTheirTextsWidthAndTheFilterHidesTheRest)
{
    // The width is 60 plus 8 for each character, but at least 100. Ten characters give 140; three
    // would give 84 and are raised to the minimum.
    EXPECT_EQ (CloudButtonGroup::chipWidthFor ("abc"), 100);
    EXPECT_EQ (CloudButtonGroup::chipWidthFor ("abcdefghij"), 140);
    EXPECT_EQ (CloudButtonGroup::chipWidthFor (""), 100);

    CloudButtonGroup group;
    group.setSize (640, 400);

    for (const auto* text : { "Cinematic", "Hip Hop", "Lo-Fi", "Corporate", "Ambient Pads", "Rock" })
        group.addChip (text, group.getNumChips());

    // The first four chips measure 132, 116, 100 and 132, which with three gaps makes 552 and a
    // start of (640 - 552) / 2 = 44. "Ambient Pads" would take the row to 732, so it opens the
    // second one.
    EXPECT_EQ (group.getChip (0)->getBounds(), Rect (44, 0, 132, 48));
    EXPECT_EQ (group.getChip (4)->getBounds(), Rect (180, 66, 156, 48));
    EXPECT_EQ (group.contentHeight, 114);

    // On the dark page colour the chips are shown on.
    juce::Image picture (juce::Image::ARGB, group.getWidth(), group.contentHeight + 24, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff0c0d16));
        g.setOrigin (0, 12);
        group.paintEntireComponent (g, true);
    }
    gallery::save ("cloud-button-group", picture);

    // The filter keeps chips whose text contains it. Four of the six have an "o", at widths 116,
    // 100, 132 and 100; with gaps they fill 520 of the 640 pixels and start at 60.
    group.filterText = "o";
    group.layoutChips();
    EXPECT_FALSE (group.getChip (0)->isVisible());
    EXPECT_TRUE (group.getChip (1)->isVisible());
    EXPECT_EQ (group.getChip (1)->getBounds(), Rect (60, 0, 116, 48));
    EXPECT_EQ (group.contentHeight, 48);

    group.filterText = "zzz";
    group.layoutChips();

    for (int i = 0; i < group.getNumChips(); ++i)
        EXPECT_FALSE (group.getChip (i)->isVisible());

    // With every chip hidden the content keeps the height of one row.
    EXPECT_EQ (group.contentHeight, 48);
    EXPECT_EQ (group.getChip (6), nullptr);
    EXPECT_EQ (group.getChip (-1), nullptr);
}

TEST (CloudButtonGroup, OneChipIsOnAtATimeAndTheOwnerHearsClicksAndHovers)
{
    CloudButtonGroup group;
    group.setSize (640, 200);
    std::vector<int> selected, hovered;
    group.onSelect = [&selected] (int i)
    { selected.push_back (i); };
    group.onHover = [&hovered] (int i)
    { hovered.push_back (i); };

    // All three get the same second argument, so the indices reported below must come from the
    // chips' positions in the group.
    for (const auto* text : { "One", "Two", "Three" })
        group.addChip (text, 0);

    for (int click : { 1, 2, 2 })
        group.getChip (click)->triggerClick();

    // The three clicks were only posted by triggerClick. They are delivered here, in order.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (selected, (std::vector<int>{ 1, 2, 2 })) << "a chip already on stays on and reports again";
    EXPECT_FALSE (group.getChip (0)->getToggleState());
    EXPECT_FALSE (group.getChip (1)->getToggleState());
    EXPECT_TRUE (group.getChip (2)->getToggleState());

    auto& chip = *group.getChip (0);
    chip.mouseEnter (mouseEventOn (chip));
    EXPECT_TRUE (chip.isHovered());
    EXPECT_EQ (hovered, std::vector<int>{ 0 });
    chip.mouseExit (mouseEventOn (chip));
    EXPECT_FALSE (chip.isHovered());
}

TEST (CloudButton, ColourPairsAndOpacity)
{
    // Seven pairs repeat, so 7 gives pair 0 again and 12 gives pair 5. Negative indices don't wrap
    // but take the first pair: -3 would otherwise land on pair 4.
    const struct
    {
        int index;
        juce::uint32 first, second;
    } cases[] = {
        { 0, 0xff3a22e1, 0xff620c90 },
        { 5, 0xffffec2a, 0xffdd5789 },
        { 6, 0xff21bdb8, 0xff280684 },
        { 7, 0xff3a22e1, 0xff620c90 },
        { 12, 0xffffec2a, 0xffdd5789 },
        { -3, 0xff3a22e1, 0xff620c90 },
        { -7, 0xff3a22e1, 0xff620c90 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto [first, second] = CloudButton::getColourPair (c.index);
        EXPECT_EQ (first, juce::Colour (c.first));
        EXPECT_EQ (second, juce::Colour (c.second));
    }

    // 70 % opacity at rest, full when on.
    CloudButtonGroup group;
    group.addChip ("Ambient", 0);
    auto& chip = *group.getChip (0);
    // Paints onto a fresh transparent image at every call, so the alpha read back is the chip's
    // own and earlier paintings don't add to it.
    const auto alphaNearTheMiddle = [&chip]
    {
        juce::Image image (juce::Image::ARGB, 120, 48, true);
        juce::Graphics g (image);
        chip.paintEntireComponent (g, true);
        return image.getPixelAt (8, 24).getAlpha();
    };

    // 70 % of 255 is 178.5. The tolerance leaves room for rounding in the blending.
    EXPECT_NEAR (alphaNearTheMiddle(), 179, 2);
    chip.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (alphaNearTheMiddle(), 255);
}
