/*
 * Checks that withFileExtension appends the wanted extension unless the chosen name already ends
 * in it, whatever its case.
 */
#include "services/files/ChosenFileName.h"

#include <gtest/gtest.h>

TEST (ChosenFileName, ANameWithoutTheExtensionGetsIt)
{
    struct Case
    {
        const char* chosen;
        const char* extension;
        const char* written;
    };

    // Only the wanted extension counts: "take.2" has a suffix but still becomes "take.2.mp4", and
    // "film.MP4" stays as typed. A dot in a folder name plays no part, and a file named just
    // ".mp4" is left alone.
    const Case cases[] = {
        { "/home/user/film", ".mp4", "/home/user/film.mp4" },
        { "/home/user/film", ".wav", "/home/user/film.wav" },
        { "/home/user/film.mp4", ".mp4", "/home/user/film.mp4" },
        { "/home/user/film.MP4", ".mp4", "/home/user/film.MP4" },
        { "/home/user/film.Wav", ".wav", "/home/user/film.Wav" },
        { "/home/user/take.2", ".mp4", "/home/user/take.2.mp4" },
        // Another format's extension is not taken for the one written.
        { "/home/user/music.wav", ".mp4", "/home/user/music.wav.mp4" },
        { "/home/user/clip.mp4", ".wav", "/home/user/clip.mp4.wav" },
        { "/home/user/film.mp", ".mp4", "/home/user/film.mp.mp4" },
        { "/home/user/.mp4", ".mp4", "/home/user/.mp4" },
        { "/home/my.exports/film", ".mp4", "/home/my.exports/film.mp4" },
        { "/home/user/\xc3\xa9t\xc3\xa9 2024", ".wav", "/home/user/\xc3\xa9t\xc3\xa9 2024.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chosen) + " with " + c.extension);
        EXPECT_EQ (juce::File (juce::String::fromUTF8 (c.written)),
                   withFileExtension (juce::File (juce::String::fromUTF8 (c.chosen)), c.extension));
    }

    // No file stays no file; appending to an empty path would invent a name nobody chose.
    EXPECT_EQ (juce::File(), withFileExtension ({}, ".mp4"));
}
