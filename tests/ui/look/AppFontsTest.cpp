#include "ui/look/AppFonts.h"

#include <gtest/gtest.h>

TEST (AppFonts, EachSizeIndexHasItsHeightAndFace)
{
    const struct
    {
        int index;
        float height;
        const char* style;
    } cases[] = {
        { 0, 56.0f, "Semi Bold" }, { 1, 40.0f, "Semi Bold" }, { 2, 24.0f, "Semi Bold" }, { 3, 18.0f, "Semi Bold" },
        { 4, 15.0f, "Semi Bold" }, { 5, 15.0f, "Medium" },    { 6, 14.0f, "Medium" },    { 7, 12.0f, "Medium" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (textSizes[(size_t) c.index], (int) c.height);

        const auto font = getAppFont (c.index);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.getTypefaceName(), "Inter Display");
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        // The embedded face, not an installed font looked up by name.
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Inter Display");
    }
}

TEST (AppFonts, FontsAreIndependentValuesOnSharedTypefaces)
{
    // Two calls in one expression give two different fonts: nothing is shared
    // but the typeface of the same weight.
    const auto compare = [] (const juce::Font& a, const juce::Font& b) { return std::make_pair (a, b); };
    const auto [semiBold, medium] = compare (getAppFont (4), getAppFont (5));

    EXPECT_FLOAT_EQ (semiBold.getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (medium.getHeight(), 15.0f);
    EXPECT_NE (semiBold.getTypefaceStyle(), medium.getTypefaceStyle());

    EXPECT_EQ (getAppFont (0).getTypefacePtr(), getAppFont (3).getTypefacePtr());
    EXPECT_EQ (getAppFont (5).getTypefacePtr(), getAppFont (7).getTypefacePtr());
    EXPECT_NE (getAppFont (0).getTypefacePtr(), getAppFont (7).getTypefacePtr());

    // The embedded faces really draw glyphs.
    EXPECT_GT (getAppFont (2).getStringWidthFloat ("Velmora"), 50.0f);
    EXPECT_GT (getAppFont (0).getStringWidthFloat ("Velmora"), getAppFont (7).getStringWidthFloat ("Velmora") * 4.0f);
}
