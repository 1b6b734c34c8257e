/*
 * Paints rows into an off-screen image and compares single pixels, then checks the rectangles
 * computed for controls, so no window is needed. The pixel tests go through paintRows and isPanel,
 * while the layout tests ask GroupedRowPanels for bounds directly. The row heights add up to the
 * total height, and the last pixel line of a row belongs to the gap, not to the panel.
 */
#include "ui/popups/PopUpPanels.h"

#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
// The rows are laid out for the width before painting, and the image is exactly as high as they
// are together. It starts out cleared, so a pixel that no panel covers stays transparent and
// isPanel can tell it from a panel.
juce::Image paintRows (const std::vector<int>& heights, int width)
{
    GroupedRowPanels rows (heights);
    rows.layout (width);
    juce::Image image (juce::Image::ARGB, width, rows.getTotalHeight(), true);
    juce::Graphics g (image);
    rows.paint (g);
    return image;
}

// The panel colour is translucent (alpha 0xe6) and JUCE keeps ARGB pixels premultiplied, so a
// channel can shift slightly through rounding. That is why the comparison goes through
// isNearColour.
bool isPanel (const juce::Image& image, int x, int y)
{
    return isNearColour (image.getPixelAt (x, y), GroupedRowPanels::panelColour());
}
} // namespace

TEST (GroupedRowPanels, TwoRowsAreFiftyOnePixelPanelsOnePixelApartWithOuterCornersRounded)
{
    const auto image = paintRows ({ 52, 52 }, 300);
    ASSERT_EQ (image.getHeight(), 104);
    EXPECT_EQ (GroupedRowPanels::panelColour().getARGB(), 0xe6161827u);

    const struct
    {
        int x, y;
        bool panel;
    } pixels[] = {
        { 150, 0, true },    { 150, 50, true },  { 150, 51, false }, // first panel: rows 0 ... 50
        { 150, 52, true },   { 150, 102, true }, { 150, 103, false }, // second: 52 ... 102
        { 0, 0, false },     { 299, 0, false },                       // rounded top corners
        { 0, 50, true },     { 299, 50, true },                       // square bottom of the first
        { 0, 52, true },     { 299, 52, true },                       // square top of the second
        { 0, 102, false },   { 299, 102, false },                     // rounded bottom corners
        { 8, 0, true },      { 0, 8, true },
    };

    for (const auto& p : pixels)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (isPanel (image, p.x, p.y), p.panel);
    }
}

TEST (GroupedRowPanels, MiddleRowsArePlainAndASingleRowIsRoundedOnlyAtTheTop)
{
    const auto four = paintRows ({ 52, 72, 52, 72 }, 300);
    EXPECT_EQ (four.getHeight(), 248);

    // Rows 0 ... 50, 52 ... 122, 124 ... 174 and 176 ... 246; the middle
    // rows are square at both ends.
    for (const int y : { 52, 122, 124, 174, 176 })
        EXPECT_TRUE (isPanel (four, 0, y)) << y;

    for (const int y : { 51, 123, 175, 246, 247 })
        EXPECT_FALSE (isPanel (four, 0, y)) << y;

    const auto single = paintRows ({ 52 }, 300);
    EXPECT_FALSE (isPanel (single, 0, 0));
    EXPECT_TRUE (isPanel (single, 0, 50));
}

TEST (GroupedRowPanels, ControlsSitCentredInTheirRowsInsideTheMargins)
{
    const GroupedRowPanels rows ({ 52, 72, 52, 72 });
    // The row tops are 0, 52, 124 and 176, and a control is 40 high. A 52 row leaves 6 above it, a
    // 72 row leaves 16, which gives 52 + 16 = 68 and 176 + 16 = 192.
    const juce::Rectangle<int> expected[] = {
        { 16, 6, 268, 40 }, { 16, 68, 268, 40 }, { 16, 130, 268, 40 }, { 16, 192, 268, 40 }
    };

    for (size_t i = 0; i < std::size (expected); ++i)
        EXPECT_EQ (rows.getControlBounds (i, 300), expected[i]) << "row " << i;

    EXPECT_EQ (rows.getTotalHeight(), 248);
    EXPECT_EQ (rows.getRowTop (2), 124);
}

TEST (GroupedRowPanels, TitleAndButtonPairLayout)
{
    const GroupedRowPanels rows ({ 52, 52 });
    juce::Component title, left, right;

    // The buttons share the title's width less a 12 px gap: at 300 that is (268 - 12) / 2 = 128
    // each. At 301 the half is 128.5 and rounds down, so the odd pixel is left over at the right
    // edge.
    const struct
    {
        int width;
        juce::Rectangle<int> title, left, right;
    } cases[] = {
        { 300, { 16, 6, 268, 40 }, { 16, 58, 128, 40 }, { 156, 58, 128, 40 } },
        { 301, { 16, 6, 269, 40 }, { 16, 58, 128, 40 }, { 156, 58, 128, 40 } },
        { 400, { 16, 6, 368, 40 }, { 16, 58, 178, 40 }, { 206, 58, 178, 40 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        layoutTitleAndButtonPair (rows, c.width, title, left, right);
        EXPECT_EQ (title.getBounds(), c.title);
        EXPECT_EQ (left.getBounds(), c.left);
        EXPECT_EQ (right.getBounds(), c.right);
    }
}
