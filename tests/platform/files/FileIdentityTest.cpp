/*
 * Checks that a file's identity compares equal while the file is only read, and unequal once its
 * length, its time or the entry behind its name changes. Rows of small changes run against one
 * file, which goes back to the same ten bytes and time before each row, so no row depends on the
 * one before.
 */
#include "platform/files/FileIdentity.h"

#include <gtest/gtest.h>

#include <functional>

TEST (FileIdentity, AnyChangeToTheEntryGivesAnotherIdentity)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("identity");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("sound.wav");

    struct Case
    {
        const char* name;
        // A failed ASSERT in one of these returns from the lambda only: the loop goes on and still
        // compares.
        std::function<void()> change;
        bool same;
    };

    const Case cases[] = {
        { "unchanged", [] {}, true },
        { "read", [&file] { EXPECT_EQ (file.loadFileAsString(), "0123456789"); }, true },
        { "longer", [&file] { ASSERT_TRUE (file.appendText ("more")); }, false },
        { "touched", [&file] { ASSERT_TRUE (file.setLastModificationTime (juce::Time (2001, 0, 1, 0, 0))); }, false },
        { "replaced by a file of the same size and time", [&]
          {
              const auto other = folder.getChildFile ("other.wav");
              ASSERT_TRUE (other.replaceWithText ("abcdefghij"));
              // Size (ten bytes) and time now equal the old file's, so neither can give the
              // replacement away.
              ASSERT_TRUE (other.setLastModificationTime (file.getLastModificationTime()));
              ASSERT_TRUE (other.moveFileTo (file));
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.replaceWithText ("0123456789"));
        ASSERT_TRUE (file.setLastModificationTime (juce::Time (2000, 0, 1, 0, 0)));
        const auto before = platform::fileIdentity (file);
        ASSERT_TRUE (before.exists());
        EXPECT_EQ (before.size, 10);

        c.change();
        EXPECT_EQ (platform::fileIdentity (file) == before, c.same);
    }

    // A link leads to the file it names.
    const auto link = folder.getChildFile ("link.wav");
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    EXPECT_EQ (platform::fileIdentity (link), platform::fileIdentity (file));

    ASSERT_TRUE (file.deleteFile());
    EXPECT_FALSE (platform::fileIdentity (file).exists());
    // The link itself still stands, but the file it names is gone.
    EXPECT_FALSE (platform::fileIdentity (link).exists());
    EXPECT_FALSE (platform::fileIdentity (juce::File()).exists());
}
