/*
 * Pins each palette colour to its exact ARGB value, alpha included.
 */
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

TEST (Palette, Values)
{
    // Several names share a value, such as panel and surface, and each has its own entry so that
    // one cannot drift unnoticed.
    const std::pair<juce::Colour, juce::uint32> entries[] = {
        { Palette::background, 0xff0c0d16 },    { Palette::windowBackground, 0xff0c0d16 },
        { Palette::panel, 0xff161827 },         { Palette::outline, 0xff262945 },
        { Palette::outlineDark, 0xff191b2e },   { Palette::secondaryText, 0xff959abd },
        { Palette::dimText, 0xff5f5f5f },       { Palette::text, 0xffffffff },
        { Palette::pageBackground, 0xff0c0d16 }, { Palette::surface, 0xff161827 },
        { Palette::caption, 0xff959abd },
    };

    for (size_t i = 0; i < std::size (entries); ++i)
        EXPECT_EQ (entries[i].first.getARGB(), entries[i].second) << "entry " << i + 1;
}
