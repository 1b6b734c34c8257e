#pragma once

#include <juce_core/juce_core.h>

#include <string>

/**
    Disk faults that hold for root too. CI runs the tests as root, and root
    writes into a folder whose permission bits forbid it, so a read-only or a
    full target is a tmpfs mounted in a private mount namespace: a test case
    that needs one runs again in a child process under `unshare -m`
    (`unshare -r -m` for a user who is not root), where it may mount what it
    likes without touching the machine's mounts. A process cannot move its
    many threads into a new namespace, hence the child.

    The usual shape of such a test:

        TEST (Suite, Case)
        {
            VELMORA_RUN_IN_PRIVATE_MOUNTS();   // the parent stops here
            const auto target = ...;
            ASSERT_TRUE (privateMounts::mountTmpfs (target, 1 << 20));
            ...
        }

    The test's own thread.
*/
namespace privateMounts
{
/** True in the child process that runCurrentTestInChild() started. */
bool isChild();

/** How the child ran. */
struct ChildRun
{
    bool started = false; ///< false: no namespace could be made here (skip)
    bool passed = false;
    bool skipped = false;
    std::string output; ///< the child's gtest output, for failure messages
};

/** Runs the current test case again in a child in a private mount namespace
    and waits for it. */
ChildRun runCurrentTestInChild();

/** Child only: mounts an empty tmpfs of that many bytes on folder (made
    first when missing). */
bool mountTmpfs (const juce::File& folder, size_t bytes);

/** Child only: makes the mount on folder read-only; what is there stays. */
bool remountReadOnly (const juce::File& folder);

/** Writes a filler file into folder until the file system is full. */
bool fillUp (const juce::File& folder);
} // namespace privateMounts

/** Runs the enclosing test case in a child process in a private mount
    namespace and reports its outcome, unless this is that child. */
#define VELMORA_RUN_IN_PRIVATE_MOUNTS()                                                 \
    do                                                                                  \
    {                                                                                   \
        if (! privateMounts::isChild())                                                 \
        {                                                                               \
            const auto childRun = privateMounts::runCurrentTestInChild();               \
            if (! childRun.started)                                                     \
                GTEST_SKIP() << "no private mount namespace here: " << childRun.output; \
            if (childRun.skipped)                                                       \
                GTEST_SKIP() << childRun.output;                                        \
            EXPECT_TRUE (childRun.passed) << childRun.output;                           \
            return;                                                                     \
        }                                                                               \
    } while (false)
