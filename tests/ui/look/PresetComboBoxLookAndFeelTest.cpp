/*
 * Checks the preset box in two steps: the static lookup from an item index to its icon data, then
 * the painted result for each selection. The lookup has to cope with indices outside the list,
 * because a combo box reports -1 when nothing is selected. The painted box combines the icon
 * square on the left with the frame and text of the base combo box.
 */
#include "ui/look/PresetComboBoxLookAndFeel.h"

#include "BinaryData.h"
#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::isNear;
using looktest::paint;

TEST (PresetComboBoxLookAndFeel, EachSectionTypeHasItsIcon)
{
    // Indices 0 to 5 have their own entry; -1, 6 and 1000 lie outside and fall back to the silence
    // icon.
    const struct
    {
        int index;
        const char* data;
    } cases[] = {
        { 0, BinaryData::preset_start_svg },      { 1, BinaryData::preset_build_up_svg },
        { 2, BinaryData::climaxIcon_svg },        { 3, BinaryData::preset_build_down_svg },
        { 4, BinaryData::sonicLogoIcon_svg },     { 5, BinaryData::silenceIcon_svg },
        { -1, BinaryData::silenceIcon_svg },      { 6, BinaryData::silenceIcon_svg },
        { 1000, BinaryData::silenceIcon_svg },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        const auto [data, size] = PresetComboBoxLookAndFeel::iconFor (c.index);
        // Both sides are char pointers, so this compares addresses: the lookup must return the
        // embedded resource itself, not a copy.
        EXPECT_EQ (data, c.data);
        EXPECT_GT (size, 0);
    }
}

TEST (PresetComboBoxLookAndFeel, DrawsTheChosenIconInItsLeftSquare)
{
    PresetComboBoxLookAndFeel look;
    juce::ComboBox box;
    const char* names[] = { "Start", "Build Up", "Climax", "Build Down", "Sonic Logo", "Silence" };

    // Item IDs start at 1 because JUCE reserves 0 for no selection; the index used below still
    // starts at 0.
    for (int i = 0; i < 6; ++i)
        box.addItem (names[i], i + 1);

    box.setSize (268, 40);

    for (int index = -1; index < 6; ++index)
    {
        SCOPED_TRACE (index);
        // Index -1 clears the selection, so the first pass sees a box with neither icon nor text.
        box.setSelectedItemIndex (index, juce::dontSendNotification);
        const auto image = paint (268, 40, [&] (juce::Graphics& g) { look.drawComboBox (g, 268, 40, false, 0, 0, 268, 40, box); });

        // The icon square (6, 6, 28, 28) shows grey strokes for 0 to 4 only.
        const auto grey = countPixels (image, { 6, 6, 28, 28 }, isNear (Palette::secondaryText, 30));
        // Index 5 has an icon too, but it adds no grey strokes, so it counts here like the empty
        // selection.
        EXPECT_EQ (grey > 10, index >= 0 && index <= 4);

        // The base combo box is drawn first: frame and text from x = 41.
        EXPECT_TRUE (colourNear (image.getPixelAt (0, 20), Palette::outline, 0));
        // The secondary text grey, 0xff959abd, fails both limits, so icon strokes cannot pass for
        // item text.
        const auto white = [] (juce::Colour c) { return c.getRed() > 0xc0 && c.getBlue() > 0xc0; };
        EXPECT_EQ (countPixels (image, { 41, 0, 80, 40 }, white) > 10, index >= 0);
    }
}
