/*
 * Paints the text field's background and then its outline into one image, the two calls a text
 * editor look has to answer. The same look class serves two kinds of field, set apart by its
 * public showIcon and cornerSize members, which are changed before painting. The probes cover the
 * fill, the outline, the magnifier and the corner where the two shapes differ.
 */
#include "ui/look/SearchBarLookAndFeel.h"

#include "support/LookTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using looktest::colourNear;
using looktest::countPixels;
using looktest::isNear;
using looktest::paint;

TEST (SearchBarLookAndFeel, FieldOutlineAndMagnifier)
{
    const struct
    {
        const char* name;
        bool showIcon;
        float cornerSize;
    } cases[] = {
        { "search box", true, 20.0f },
        { "snapshot name", false, 8.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SearchBarLookAndFeel look;
        ASSERT_TRUE (look.icon.isValid());
        // The icon is 80 px wide for a 20 px box, so it is scaled down by four when drawn.
        EXPECT_EQ (look.icon.getWidth(), 80);
        look.showIcon = c.showIcon;
        look.cornerSize = c.cornerSize;

        juce::TextEditor editor;
        editor.setSize (300, 40);
        const auto image = paint (300, 40, [&] (juce::Graphics& g)
        {
            look.fillTextEditorBackground (g, 300, 40, editor);
            look.drawTextEditorOutline (g, 300, 40, editor);
        });

        EXPECT_TRUE (colourNear (image.getPixelAt (150, 20), Palette::background, 0));
        EXPECT_TRUE (colourNear (image.getPixelAt (150, 0), Palette::outline, 0x30));

        // The magnifier in (10, 10, 20, 20).
        EXPECT_EQ (countPixels (image, { 10, 10, 20, 20 }, isNear (Palette::secondaryText, 40)) > 10, c.showIcon);

        // The background's corner is 20 whatever the outline's: near the
        // corner, the outline of corner 8 runs where the background is clear.
        const auto corner = image.getPixelAt (2, 2);
        // Pixel (2, 2) is about 7.8 px from the centre (8, 8) of a corner of 8, so it is on that
        // outline. It is about 24.7 px from (20, 20), outside a corner of 20, so it stays clear.
        if (c.cornerSize < 10.0f)
            EXPECT_GT (corner.getAlpha(), 0x40);
        else
            EXPECT_EQ (corner.getAlpha(), 0);
    }
}
