#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A typeface made from font data in memory (an OpenType or TrueType file
    embedded in the program), read through FreeType directly.

    The framework's own typeface for such data, Typeface::createSystemTypefaceFor
    (data, size), first builds its list of every font installed on the system
    on Linux: it opens each font file in the system's font folders, which
    costs a noticeable part of a start. This one reads only the data it is
    given. Its glyph outlines, advances, kerning and metrics are taken exactly
    as the framework takes them, so text looks the same.

    Glyphs are read from the data when first needed. Like every framework
    typeface it has no lock: make, measure and draw with it on one thread
    (the message thread). The data is copied; the FreeType library is the
    process's one, made on first use and kept until the framework shuts down.
*/
namespace platform
{
/** The typeface of the font file's first face; null when the data is not
    a font FreeType can read. */
juce::Typeface::Ptr createEmbeddedTypeface (const void* data, size_t size);
} // namespace platform
