/*
 * Compares one video with other paths in both directions and expects a match only where both lead
 * to the same entry on disk. Spelling does not decide: linked folders, dots and hard links match,
 * while a copy with equal name and bytes does not.
 */
#include "platform/files/SameFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST (SameFile, NamesOfOneFileAreRecognisedAndOtherFilesAreNot)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("same-file");
    ASSERT_TRUE (root.getChildFile ("videos").createDirectory());
    ASSERT_TRUE (root.getChildFile ("other").createDirectory());

    const auto video = root.getChildFile ("videos/clip.mp4");
    ASSERT_TRUE (video.replaceWithText ("picture"));
    const auto copy = root.getChildFile ("other/clip.mp4");
    // Same name and same bytes as the video, so a comparison of either would wrongly match.
    ASSERT_TRUE (copy.replaceWithText ("picture"));

    const auto linkedFolder = root.getChildFile ("linked");
    // symlink() and link() fail when the name is taken, so the temporary folder must hold no links
    // from an earlier run.
    ASSERT_EQ (::symlink (root.getChildFile ("videos").getFullPathName().toRawUTF8(), linkedFolder.getFullPathName().toRawUTF8()), 0);
    const auto hardLink = root.getChildFile ("other/hard.mp4");
    ASSERT_EQ (::link (video.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        juce::String other;
        bool same;
    };

    const Case cases[] = {
        { "the same path", video.getFullPathName(), true },
        { "through a linked folder", linkedFolder.getFullPathName() + "/clip.mp4", true },
        { "with ..", root.getFullPathName() + "/other/../videos/clip.mp4", true },
        { "with .", root.getFullPathName() + "/videos/./clip.mp4", true },
        { "a hard link", hardLink.getFullPathName(), true },
        { "a copy with the same name and content", copy.getFullPathName(), false },
        { "a missing file", root.getFullPathName() + "/videos/gone.mp4", false },
        { "the folder", root.getFullPathName() + "/videos", false },
        { "an empty path", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (platform::isSameFile (video.getFullPathName().toRawUTF8(), c.other.toRawUTF8()), c.same);
        // The other way round, so that the missing file, the folder and the empty path are also
        // tried as first argument.
        EXPECT_EQ (platform::isSameFile (c.other.toRawUTF8(), video.getFullPathName().toRawUTF8()), c.same);
    }

    EXPECT_FALSE (platform::isSameFile (nullptr, video.getFullPathName().toRawUTF8()));
    EXPECT_TRUE (platform::isSameFile (video, juce::File (linkedFolder.getFullPathName() + "/clip.mp4")));
    EXPECT_FALSE (platform::isSameFile (video, juce::File()));
    // Two invalid files have equal, empty paths and still name no file, so they are not the same
    // one.
    EXPECT_FALSE (platform::isSameFile (juce::File(), juce::File()));
}
