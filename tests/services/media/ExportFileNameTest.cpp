#include "services/media/ExportFileName.h"

#include <gtest/gtest.h>

TEST (ExportFileName, VideoNameWithoutExtensionThenPackageThenExtension)
{
    struct Case
    {
        const char* path;
        const char* package;
        const char* extension;
        const char* expected;
    };

    const Case cases[] = {
        { "/home/me/clips/beach.mp4", "Summer Pop", "mp4", "beach - Summer Pop.mp4" },
        { "/home/me/clips/clip", "Pop", "wav", "clip - Pop.wav" },
        { "/home/me/clips/.mp4", "Pop", "mp4", ".mp4 - Pop.mp4" },
        { "/home/me/clips/a.b.mp4", "Pop", "wav", "a.b - Pop.wav" },
        // A dot in a folder's name is not the file's extension.
        { "/home/me/v1.2/clip", "Pop", "wav", "clip - Pop.wav" },
        // A backslash is an ordinary character of a Linux file name.
        { "/home/me/clips/a\\b.avi", "Night Run", "mp4", "a\\b - Night Run.mp4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (proposedExportFileName (juce::File (c.path), c.package, c.extension), juce::String (c.expected));
    }
}
