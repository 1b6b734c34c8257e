#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The pixel heights of the application's eight text sizes, by size index:
    0 to 4 are set in the embedded "Inter Display" Semi Bold face, 5 to 7 in
    its Medium face (4 and 5 are both 15 px and differ only in weight). */
inline constexpr std::array<int, 8> textSizes { 56, 40, 24, 18, 15, 15, 14, 12 };

/**
    The application font of a size index (0 to 7, see textSizes): a new font
    object built on one of the two embedded typefaces, with the index's height.
    An index outside 0 to 7 is a programming error; it asserts and gives the
    nearest valid size.

    The two typefaces are made from the embedded font data on the first call
    (without a look at the system's fonts) and kept until JUCE shuts down. Call and draw with the result on the
    message thread only: the typefaces fill their glyph tables lazily, without
    a lock.

    Change only the height of a font made here (setHeight, withHeight). Any
    style change (setBold, setItalic, setUnderline, boldened, withStyle) drops
    the embedded typeface, and the text would silently be set in an installed
    font instead.
*/
juce::Font getAppFont (int sizeIndex);

/** One of the two embedded typefaces (the Semi Bold or the Medium face), for
    the look that sets the framework's own default text in them. Message
    thread only, like getAppFont. */
juce::Typeface::Ptr getAppTypeface (bool semiBold);
