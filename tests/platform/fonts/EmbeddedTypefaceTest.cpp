/*
 * Holds typefaces made from embedded font data against those the framework makes from the same
 * bytes: names, metrics, text widths, glyph numbers and positions, and finally the outlines must
 * agree. The framework's typeface is the reference, so few expected values are written down. Data
 * that is no complete font must give a null pointer.
 */
#include "platform/fonts/EmbeddedTypeface.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
struct Face
{
    // Both the label in a failure message and the style name that the font data must report.
    const char* name;
    const char* data;
    int size;
};

const Face faces[] = {
    { "Semi Bold", BinaryData::InterDisplaySemiBold_otf, BinaryData::InterDisplaySemiBold_otfSize },
    { "Medium", BinaryData::InterDisplayMedium_otf, BinaryData::InterDisplayMedium_otfSize },
};

/** Texts with kerning pairs, figures, accents, ligature candidates and the
    password bullet. */
const char* const texts[] = {
    "Velmora", "AV To Wa Ty", "0123456789 00:01:25", "Enter your email", "Forgotten password?",
    "Gr\xc3\xb6\xc3\x9f" "e \xc3\xb1 \xc3\xa9", "fi ffl", "\xe2\x80\xa2\xe2\x80\xa2\xe2\x80\xa2",
};
} // namespace

TEST (EmbeddedTypeface, MeasuresAndShapesTextAsTheFrameworksOwnTypeface)
{
    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.name);
        const auto ours = platform::createEmbeddedTypeface (face.data, (size_t) face.size);
        const auto framework = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (framework, nullptr);

        EXPECT_EQ (ours->getName(), framework->getName());
        EXPECT_EQ (ours->getStyle(), framework->getStyle());
        EXPECT_EQ (ours->getName(), "Inter Display");
        EXPECT_EQ (ours->getStyle(), face.name);
        EXPECT_FLOAT_EQ (ours->getAscent(), framework->getAscent());
        EXPECT_FLOAT_EQ (ours->getDescent(), framework->getDescent());
        EXPECT_FLOAT_EQ (ours->getHeightToPointsFactor(), framework->getHeightToPointsFactor());

        for (const auto* utf8 : texts)
        {
            const auto text = juce::String::fromUTF8 (utf8);
            SCOPED_TRACE (text);
            EXPECT_GT (ours->getStringWidth (text), 0.0f);
            EXPECT_FLOAT_EQ (ours->getStringWidth (text), framework->getStringWidth (text));

            // Widths alone could agree by chance; glyph numbers show the same choice of shapes,
            // and the offsets show the same kerning between them.
            juce::Array<int> ourGlyphs, frameworkGlyphs;
            juce::Array<float> ourOffsets, frameworkOffsets;
            ours->getGlyphPositions (text, ourGlyphs, ourOffsets);
            framework->getGlyphPositions (text, frameworkGlyphs, frameworkOffsets);
            EXPECT_EQ (ourGlyphs, frameworkGlyphs);
            EXPECT_EQ (ourOffsets, frameworkOffsets);

            // Both typefaces are asked for the same glyph number, so a difference here lies in the
            // outline and not in the choice of glyph.
            for (const auto glyph : ourGlyphs)
            {
                juce::Path ourShape, frameworkShape;
                EXPECT_EQ (ours->getOutlineForGlyph (glyph, ourShape), framework->getOutlineForGlyph (glyph, frameworkShape));
                // The text form lists each path's segments and points, so the shapes must agree in
                // structure and not just in extent.
                EXPECT_EQ (ourShape.toString(), frameworkShape.toString()) << "glyph " << glyph;
            }
        }
    }
}

TEST (EmbeddedTypeface, DataThatIsNoFontGivesNoTypeface)
{
    const char notAFont[] = "This is plain text, not an OpenType file.";
    EXPECT_EQ (platform::createEmbeddedTypeface (notAFont, sizeof (notAFont)), nullptr);
    EXPECT_EQ (platform::createEmbeddedTypeface (nullptr, 0), nullptr);
    // These 16 bytes are the true beginning of a font, so looking at the opening bytes alone would
    // not be enough to turn them down.
    EXPECT_EQ (platform::createEmbeddedTypeface (BinaryData::InterDisplayMedium_otf, 16), nullptr);
}
