/*
 * Checks the three things the menu look decides: the size of a row, how a row or separator is
 * painted, and the body behind the rows. Sizes come back through reference arguments, while
 * painting is judged from pixels of images that start out transparent, so an alpha of 0 means
 * nothing was drawn. The row cases combine enabled, highlighted and sub-menu flags to show that
 * the accent needs both enabled and highlighted.
 */
#include "ui/look/MenuBarLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::isNear;
using looktest::paint;

TEST (MenuBarLookAndFeel, RowsAre200WideAndSeparatorsThin)
{
    MenuBarLookAndFeel look;

    const struct
    {
        bool separator;
        int height;
    } cases[] = { { true, 6 }, { false, 30 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.separator);
        // The starting width of 80 and the standard height of 24 passed below match no expected
        // result, so the look must overwrite both values itself.
        int width = 80, height = 0;
        look.getIdealPopupMenuItemSize ("Export video...", c.separator, 24, width, height);
        EXPECT_EQ (width, 200);
        EXPECT_EQ (height, c.height);
    }
}

TEST (MenuBarLookAndFeel, ItemsHighlightOnlyWhenEnabled)
{
    MenuBarLookAndFeel look;
    juce::PopupMenu::Options options;

    // A disabled row keeps its grey text and gets no accent even with the highlight flag set; the
    // chevron depends on the sub-menu alone.
    const struct
    {
        const char* name;
        bool enabled, highlighted, subMenu;
        bool accent;
        juce::uint32 text;
    } cases[] = {
        { "at rest", true, false, false, false, 0xffffffff },
        { "highlighted", true, true, false, true, 0xffffffff },
        { "disabled under the mouse", false, true, false, false, 0xff959abd },
        { "with a sub-menu", true, false, true, false, 0xffffffff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::PopupMenu::Item item ("MMMM");
        item.itemID = 2;
        item.isEnabled = c.enabled;

        if (c.subMenu)
            item.subMenu = std::make_unique<juce::PopupMenu>();

        const auto image = paint (200, 30, [&] (juce::Graphics& g)
                                  { look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, 30 }, c.highlighted, item, options); });

        // The row is inset by 3 px; the accent fills it when highlighted.
        EXPECT_EQ (image.getPixelAt (1, 15).getAlpha(), 0);
        // x = 150 lies right of the short text and left of the chevron, so this pixel shows the
        // row's fill alone.
        EXPECT_EQ ((bool) colourNear (image.getPixelAt (150, 15), FixedColours::accent, 0), c.accent);

        // Text from x = 9, in the text colour (some pixel of it at full strength).
        EXPECT_GT (countPixels (image, { 9, 3, 60, 24 }, isNear (juce::Colour (c.text), 0)), 0);
        EXPECT_EQ (countPixels (image, { 0, 0, 9, 30 }, isNear (juce::Colour (c.text), 40)), 0);

        // The sub-menu chevron's tip at (r.right - 8, centre) = (189, 15).
        EXPECT_EQ ((bool) colourNear (image.getPixelAt (188, 15), juce::Colour (c.text), 40), c.subMenu);
    }

    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    // The highlight flag is passed as true here, yet the separator must still come out as a plain
    // line.
    const auto line = paint (200, 6, [&] (juce::Graphics& g)
                             { look.drawPopupMenuItemWithOptions (g, { 0, 0, 200, 6 }, true, separator, options); });
    // A 1-px line across the middle, from x = 6 to 194.
    const auto middle = line.getPixelAt (100, 3);
    // The line may be translucent, so its strength is checked first and its colour afterwards with
    // the alpha forced to full.
    EXPECT_GT (middle.getAlpha(), 0x40);
    EXPECT_TRUE (colourNear (middle.withAlpha ((juce::uint8) 0xff), Palette::background, 2));
    // x = 4 is just left of the line's start at 6.
    EXPECT_EQ (line.getPixelAt (4, 3).getAlpha(), 0);
}

TEST (MenuBarLookAndFeel, MenuBodyIsAlmostOpaqueOutline)
{
    MenuBarLookAndFeel look;
    const auto image = paint (200, 100, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 200, 100); });
    // An alpha of 0xf2 is 242 of 255, about 95 %. The tolerance of 1 allows for rounding when JUCE
    // stores the colour premultiplied by its alpha.
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 50), Palette::outline.withAlpha ((juce::uint8) 0xf2), 1));
    // The body stays clear of the left and top edges, so these pixels remain transparent.
    EXPECT_EQ (image.getPixelAt (1, 50).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);
}
