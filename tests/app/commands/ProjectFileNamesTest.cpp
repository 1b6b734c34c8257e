/*
 * Checks the two ways a project file gets its name: a default derived from the video, where the
 * extension is replaced, and a target the user chose, where the extension is added if absent. Both
 * tests end with an empty juce::File.
 */
#include "app/commands/ProjectFileNames.h"

#include <gtest/gtest.h>

TEST (ProjectFileNames, DefaultNameIsTheVideosNameWithoutExtension)
{
    struct Case
    {
        const char* videoPath;
        const char* expected;
    };

    // Only the last extension goes, and a leading dot does not start one: .mp4 is a whole name and
    // becomes .mp4.zelq.
    const Case cases[] = {
        { "/home/user/Clips/beach.day.mp4", "beach.day.zelq" },
        { "/home/user/Clips/.mp4", ".mp4.zelq" },
        { "/home/user/my.clips/beach", "beach.zelq" },
        { "/home/user/my.clips/.hidden.avi", ".hidden.zelq" },
        { "/home/user/Clips/back\\slash.mp4", "back\\slash.zelq" },
        { "/home/user/Clips/\xc3\xa9t\xc3\xa9 2024.MP4", "\xc3\xa9t\xc3\xa9 2024.zelq" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::String::fromUTF8 (c.expected),
                   projectFileNames::defaultNameFor (juce::File (juce::String::fromUTF8 (c.videoPath))))
            << c.videoPath;

    EXPECT_EQ (juce::String (".zelq"), projectFileNames::defaultNameFor ({}));
}

TEST (ProjectFileNames, ChosenTargetGetsTheProjectExtension)
{
    struct Case
    {
        const char* chosen;
        const char* written;
    };

    // Another ending is kept and .zelq appended, so old.xzq becomes old.xzq.zelq. The comparison
    // ignores case and leaves the user's spelling.
    const Case cases[] = {
        { "/home/user/film", "/home/user/film.zelq" },
        { "/home/user/film.zelq", "/home/user/film.zelq" },
        { "/home/user/film.ZELQ", "/home/user/film.ZELQ" },
        { "/home/user/take.2", "/home/user/take.2.zelq" },
        { "/home/user/old.xzq", "/home/user/old.xzq.zelq" },
        { "/home/user/.zelq", "/home/user/.zelq" },
        { "/home/my.projects/film", "/home/my.projects/film.zelq" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::File (c.written), projectFileNames::withProjectExtension (juce::File (c.chosen))) << c.chosen;

    // No choice must stay no choice, not become a file called .zelq.
    EXPECT_EQ (juce::File(), projectFileNames::withProjectExtension ({}));
}
