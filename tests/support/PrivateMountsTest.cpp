// The disk-fault targets must refuse writes for root too (CI runs as root),
// and must leave what they held before intact.

#include "support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

namespace
{
juce::File target()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("target");
}

/** True when a file of that many bytes can be written into folder. */
bool canWrite (const juce::File& folder, size_t bytes)
{
    juce::FileOutputStream out (folder.getChildFile ("new.bin"));

    if (out.failedToOpen())
        return false;

    const juce::MemoryBlock block (bytes, true);
    return out.write (block.getData(), block.getSize()) && (out.flush(), out.getStatus().wasOk());
}
} // namespace

TEST (PrivateMounts, ReadOnlyTargetRefusesRootAndKeepsItsFiles)
{
    VELMORA_RUN_IN_PRIVATE_MOUNTS();

    ASSERT_TRUE (privateMounts::mountTmpfs (target(), 1 << 20));
    ASSERT_TRUE (target().getChildFile ("kept.txt").replaceWithText ("before"));
    ASSERT_TRUE (privateMounts::remountReadOnly (target()));

    EXPECT_FALSE (canWrite (target(), 10));
    EXPECT_FALSE (target().getChildFile ("kept.txt").replaceWithText ("after"));
    EXPECT_EQ (target().getChildFile ("kept.txt").loadFileAsString(), "before");
}

TEST (PrivateMounts, FullTargetRefusesTheNextBlock)
{
    VELMORA_RUN_IN_PRIVATE_MOUNTS();

    ASSERT_TRUE (privateMounts::mountTmpfs (target(), 1 << 20));
    ASSERT_TRUE (target().getChildFile ("kept.txt").replaceWithText ("before"));
    ASSERT_TRUE (privateMounts::fillUp (target()));

    struct statvfs stats
    {
    };
    ASSERT_EQ (::statvfs (target().getFullPathName().toRawUTF8(), &stats), 0);
    EXPECT_EQ (stats.f_bavail, 0u);
    EXPECT_FALSE (canWrite (target(), 8192));
    EXPECT_EQ (target().getChildFile ("kept.txt").loadFileAsString(), "before");
}

TEST (PrivateMounts, ChildFailuresReachTheParent)
{
    if (privateMounts::isChild())
    {
        // Seen by the parent as the child's failure, not as this test's.
        ADD_FAILURE() << "failure raised in the child";
        return;
    }

    const auto run = privateMounts::runCurrentTestInChild();

    if (! run.started)
        GTEST_SKIP() << "no private mount namespace here: " << run.output;

    EXPECT_FALSE (run.passed);
    EXPECT_FALSE (run.skipped);
    EXPECT_NE (run.output.find ("failure raised in the child"), std::string::npos) << run.output;
}
