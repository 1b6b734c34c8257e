/*
 * Turns font data in memory into a typeface whose glyphs are converted one at a time, on demand.
 * createEmbeddedTypeface() opens the face and drops the object if that fails; later
 * loadGlyphIfPossible() reads a glyph's outline, converts it to a path and stores it with its
 * advance and kerning in the CustomTypeface base. Lengths are divided by the face's height,
 * ascender minus descender, so outlines, advances and kerning share one unit. Each typeface holds
 * a counted reference to the shared FreeType library, which must outlive its face.
 */
#include "EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace platform
{
namespace
{
/** The process's FreeType library. Deleted when the framework shuts down;
    every face holds it until the face goes. */
class FreeTypeLibrary final : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FreeTypeLibrary>;

    static Ptr get()
    {
        return Holder::getInstance()->library;
    }

    ~FreeTypeLibrary() override
    {
        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    FT_Library library = nullptr;

private:
    // A failed start leaves library null while the object itself exists, so the typeface's
    // constructor tests both pointers.
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType (&library) != 0)
            library = nullptr;
    }

    // Holds one reference until shutdown, so the library stays open even while no typeface exists.
    // Faces still alive after that keep it open through their own references.
    class Holder final : private juce::DeletedAtShutdown
    {
    public:
        ~Holder() override { clearSingletonInstance(); }

        const Ptr library { new FreeTypeLibrary() };

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Holder)
    };
};

JUCE_IMPLEMENT_SINGLETON (FreeTypeLibrary::Holder)

class EmbeddedTypeface final : public juce::CustomTypeface
{
public:
    // The face is opened on the member copy, not on the caller's data, because FreeType goes on
    // reading from that memory for as long as the face is open.
    EmbeddedTypeface (FreeTypeLibrary::Ptr libraryToUse, const void* data, size_t size)
        : library (std::move (libraryToUse))
        , fontData (data, size)
    {
        if (library == nullptr || library->library == nullptr
            || FT_New_Memory_Face (library->library, static_cast<const FT_Byte*> (fontData.getData()),
                                   static_cast<FT_Long> (fontData.getSize()), 0, &face)
                   != 0)
        {
            face = nullptr;
            return;
        }

        // A font without a Unicode charmap, such as a symbol font, falls back to its first one.
        if (FT_Select_Charmap (face, ft_encoding_unicode) != 0 && face->num_charmaps > 0)
            FT_Set_Charmap (face, face->charmaps[0]);

        // The descender is normally negative: an ascender of 1900 and a descender of -500 give a
        // height of 2400 and an ascent of about 0.79.
        setCharacteristics (face->family_name, face->style_name,
                            static_cast<float> (face->ascender) / static_cast<float> (face->ascender - face->descender),
                            L' ');
    }

    ~EmbeddedTypeface() override
    {
        // Runs before the members are destroyed, so the font data and the library are both still
        // there when the face closes.
        if (face != nullptr)
            FT_Done_Face (face);
    }

    bool isValid() const noexcept  { return face != nullptr; }

    bool loadGlyphIfPossible (juce::juce_wchar character) override
    {
        if (face == nullptr)
            return false;

        // A character the charmap lacks gets index 0, the font's missing-glyph shape, which is
        // loaded and stored like any other.
        const auto glyphIndex = FT_Get_Char_Index (face, static_cast<FT_ULong> (character));

        // FT_LOAD_NO_SCALE gives coordinates in font units, so no character size has to be set on
        // the face first.
        if (FT_Load_Glyph (face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING) != 0
            || face->glyph->format != ft_glyph_format_outline)
            return false;

        const auto scale = 1.0f / static_cast<float> (face->ascender - face->descender);
        juce::Path shape;

        if (! outlineToPath (face->glyph->outline, scale, shape))
            return false;

        addGlyph (character, shape, static_cast<float> (face->glyph->metrics.horiAdvance) * scale);

        // Comes after addGlyph() because the base class attaches kerning pairs to the stored glyph
        // of the left character.
        if ((face->face_flags & FT_FACE_FLAG_KERNING) != 0)
            addKerningFrom (static_cast<juce::uint32> (character), glyphIndex);

        return true;
    }

private:
    //==============================================================================
    /** The glyph's contours in units of the face's height, y pointing down. */
    static bool outlineToPath (const FT_Outline& outline, float scaleX, juce::Path& shape)
    {
        // Font outlines have y pointing up, so the vertical scale is negated.
        const auto scaleY = -scaleX;
        const auto* contours = outline.contours;
        const auto* tags = outline.tags;
        const auto* points = outline.points;

        const auto pointAt = [&] (int index)
        {
            return juce::Point<float> (scaleX * static_cast<float> (points[index].x),
                                       scaleY * static_cast<float> (points[index].y));
        };

        for (int c = 0; c < outline.n_contours; ++c)
        {
            // contours holds the index of each contour's last point: with ends 3 and 7, the second
            // contour runs from 4 to 7.
            const int startPoint = c == 0 ? 0 : contours[c - 1] + 1;
            const int endPoint = contours[c];

            for (int p = startPoint; p <= endPoint; ++p)
            {
                const auto here = pointAt (p);

                if (p == startPoint)
                {
                    // A contour may begin with a control point, which the curve does not pass
                    // through. It then starts at the last point if that is on the curve, otherwise
                    // halfway between the two.
                    if (FT_CURVE_TAG (tags[p]) == FT_Curve_Tag_Conic)
                    {
                        auto start = pointAt (endPoint);

                        if (FT_CURVE_TAG (tags[endPoint]) != FT_Curve_Tag_On)
                            start = (here + start) * 0.5f;

                        shape.startNewSubPath (start);
                    }
                    else
                    {
                        shape.startNewSubPath (here);
                    }
                }

                if (FT_CURVE_TAG (tags[p]) == FT_Curve_Tag_On)
                {
                    if (p != startPoint)
                        shape.lineTo (here);
                }
                else if (FT_CURVE_TAG (tags[p]) == FT_Curve_Tag_Conic)
                {
                    const int next = p == endPoint ? startPoint : p + 1;
                    auto end = pointAt (next);

                    // Two conic control points in a row imply a curve point halfway: (10, 10) and
                    // (20, 10) end this curve at (15, 10), and the second point then controls the
                    // next curve. Otherwise the next point is the end itself and is skipped, so
                    // that it is not drawn again as a line.
                    if (FT_CURVE_TAG (tags[next]) == FT_Curve_Tag_Conic)
                        end = (here + end) * 0.5f;
                    else
                        ++p;

                    shape.quadraticTo (here, end);
                }
                else if (FT_CURVE_TAG (tags[p]) == FT_Curve_Tag_Cubic)
                {
                    const int next1 = p + 1;
                    // When the second control point is the contour's last point, the curve ends
                    // back at the start.
                    const int next2 = p == endPoint - 1 ? startPoint : p + 2;

                    // The range test comes first so that tags is not read past the contour. A
                    // malformed cubic makes the whole glyph fail to load.
                    if (p >= endPoint || FT_CURVE_TAG (tags[next1]) != FT_Curve_Tag_Cubic
                        || FT_CURVE_TAG (tags[next2]) != FT_Curve_Tag_On)
                        return false;

                    shape.cubicTo (here, pointAt (next1), pointAt (next2));
                    p += 2;
                }
            }

            shape.closeSubPath();
        }

        return true;
    }

    /** The kerning of the character before every other character of the
        face, in units of the face's height. */
    void addKerningFrom (juce::uint32 character, FT_UInt glyphIndex)
    {
        const auto height = static_cast<float> (face->ascender - face->descender);
        FT_UInt rightGlyphIndex = 0;
        auto rightCharacter = FT_Get_First_Char (face, &rightGlyphIndex);

        // A glyph index of 0 marks the end of the charmap, and also an empty one. The whole
        // charmap is walked for each glyph loaded from a face with kerning.
        while (rightGlyphIndex != 0)
        {
            FT_Vector kerning;

            // Unscaled kerning is in font units too: -120 at a height of 2400 is stored as -0.05.
            // Zero pairs are left out.
            if (FT_Get_Kerning (face, glyphIndex, rightGlyphIndex, ft_kerning_unscaled, &kerning) == 0 && kerning.x != 0)
                addKerningPair (static_cast<juce::juce_wchar> (character), static_cast<juce::juce_wchar> (rightCharacter),
                                static_cast<float> (kerning.x) / height);

            rightCharacter = FT_Get_Next_Char (face, rightCharacter, &rightGlyphIndex);
        }
    }

    FreeTypeLibrary::Ptr library;
    // Must stay unchanged in place while face is open.
    juce::MemoryBlock fontData;
    FT_Face face = nullptr;

    JUCE_DECLARE_NON_COPYABLE (EmbeddedTypeface)
};
} // namespace

juce::Typeface::Ptr createEmbeddedTypeface (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;

    // The unique_ptr deletes the object if its face did not open; on success release() hands it to
    // the reference-counted pointer.
    auto typeface = std::make_unique<EmbeddedTypeface> (FreeTypeLibrary::get(), data, size);

    if (! typeface->isValid())
        return nullptr;

    return typeface.release();
}
} // namespace platform
