/*
 * Checks the colours, text and layout of a TagLabel chip, both from its getters and from painted
 * pixels. A chip gets its content through setTag() or setText(), its state through setSelected()
 * and its label's bounds from setSize(). The fill comes from the tag's collection, while outline
 * and text follow the selection.
 */
#include "ui/widgets/TagLabel.h"

#include "support/LookTestSupport.h"
#include "ui/look/AppFonts.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;

namespace
{
// Calls the chip's own paint() directly, which leaves out its child label. The sampled pixels
// therefore hold only fill and outline, never text.
juce::Image paintChip (TagLabel& chip)
{
    return looktest::paint (chip.getWidth(), chip.getHeight(), [&] (juce::Graphics& g) { chip.paint (g); });
}
} // namespace

TEST (TagLabel, FillsWithItsCollectionsColourDarkerUnlessSelected)
{
    // The tags refer to their collections by pointer, so both collections are declared ahead of
    // the loop and outlive the chips.
    TagCollection genre { 1, "Genre", { "hip hop" }, juce::Colour (0xff4e2bde) };
    TagCollection uncoloured { 4, "Instruments", { "piano" }, juce::Colour() };

    const struct
    {
        const char* name;
        const TagCollection* collection;
        bool selected;
        // For the unselected row each channel of 0xff4e2bde is divided by 1.4 and cut to a whole
        // number: 78 gives 55, 43 gives 30 and 222 gives 158, which is 0xff371e9e.
        juce::uint32 fill; // 0: nothing filled
    } cases[] = {
        { "coloured, chosen row", &genre, true, 0xff4e2bde },
        { "coloured, other row", &genre, false, 0xff371e9e },
        { "no collection, chosen row", nullptr, true, 0 },
        { "no collection, other row", nullptr, false, 0 },
        { "uncoloured collection", &uncoloured, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TagLabel chip;
        chip.setTag ({ c.collection, "hip hop" });
        chip.setSelected (c.selected);
        chip.setSize (100, 30);

        EXPECT_EQ (chip.getText(), "HIP HOP");
        EXPECT_EQ (chip.isSelected(), c.selected);
        EXPECT_EQ (chip.getOutlineColour(), c.selected ? Palette::text : Palette::secondaryText);
        EXPECT_EQ (chip.getLabel().findColour (juce::Label::textColourId), chip.getOutlineColour());

        const auto image = paintChip (chip);
        // Inside the chip, left of the text; the 1.5 px outline centred on
        // x = 2 covers most of the pixel left of it.
        EXPECT_TRUE (colourNear (image.getPixelAt (6, 15), juce::Colour (c.fill), 0));
        // The outline spans x = 1.25 to 2.75, so it covers about three quarters of pixel 1. That
        // pixel is partly transparent; its alpha is checked alone and then set to full to compare
        // the colour.
        const auto outline = image.getPixelAt (1, 15);
        EXPECT_GT (outline.getAlpha(), 0x80);
        EXPECT_TRUE (colourNear (outline.withAlpha ((juce::uint8) 0xff), chip.getOutlineColour(), 2));
        EXPECT_EQ (image.getPixelAt (0, 15).getAlpha(), 0);
    }
}

// A chip that has had neither a tag nor a selection keeps a white outline, unlike its grey text.
// setTextColour() then brings both to the same colour.
TEST (TagLabel, StartsWhiteOutlinedAroundGreyTextInTheChipFont)
{
    TagLabel chip;
    chip.setText ("120 BPM");
    chip.setSize (90, 30);

    EXPECT_EQ (chip.getText(), "120 BPM");
    EXPECT_FALSE (chip.isSelected());
    EXPECT_EQ (chip.getOutlineColour(), juce::Colours::white);
    EXPECT_EQ (chip.getTagColour(), juce::Colour (0x00ffffff));
    EXPECT_EQ (chip.getLabel().findColour (juce::Label::textColourId), Palette::secondaryText);
    EXPECT_EQ (chip.getLabel().getFont(), tagLabelFont());
    EXPECT_EQ (tagLabelFont().getHeight(), 15.0f);
    EXPECT_EQ (tagLabelFont().getTypefaceStyle(), "Medium");
    // Comparing addresses shows that each call returns the same font object rather than a new one.
    EXPECT_EQ (&tagLabelFont(), &tagLabelFont());
    EXPECT_EQ (chip.getLabel().getJustificationType(), juce::Justification::centred);
    // The label is inset by 8 at the sides and 2 at top and bottom: 90 - 16 = 74 and 30 - 4 = 26.
    EXPECT_EQ (chip.getLabel().getBounds(), juce::Rectangle<int> (8, 2, 74, 26));

    chip.setTextColour (juce::Colour (0xff123456));
    EXPECT_EQ (chip.getOutlineColour(), juce::Colour (0xff123456));
    EXPECT_EQ (chip.getLabel().findColour (juce::Label::textColourId), juce::Colour (0xff123456));
}

TEST (TagLabel, TinyChipsShrinkToNothing)
{
    // The label's width is the chip's less 16, held at zero: 20 leaves 4, 16 leaves 0, and 15
    // would give -1. The height of 3 less 4 is held at zero likewise.
    const struct
    {
        int width;
        int labelWidth;
    } cases[] = { { 3, 0 }, { 4, 0 }, { 15, 0 }, { 16, 0 }, { 20, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        TagLabel chip;
        chip.setTag ({ nullptr, "pop" });
        chip.setSize (c.width, 3);
        EXPECT_EQ (chip.getLabel().getWidth(), c.labelWidth);
        EXPECT_EQ (chip.getLabel().getHeight(), 0);
        paintChip (chip); // a zero-size rounded rectangle draws without failing
    }
}
