/*
 * Checks how a thread changes its own nice value through the platform functions, and how far
 * RLIMIT_NICE lets it go. Each test reads the test thread's nice value first and then makes its
 * changes on a new thread, so the expected values are relative to that start. The limit belongs to
 * the whole process; it is put back only after the new thread has been joined.
 */
#include "platform/threads/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <thread>

namespace
{
/** Sets RLIMIT_NICE's soft limit for the scope, so that nice values down
    to `mostUrgentNice` are allowed without privileges. */
struct ScopedNiceLimit
{
    explicit ScopedNiceLimit (int mostUrgentNice)
    {
        ::getrlimit (RLIMIT_NICE, &previous);
        auto limit = previous;
        // The limit is counted as 20 minus the nice value: nice 0 needs 20, nice 19 needs 1, and
        // 20 gives 0, which allows nothing. The type is unsigned, so the argument must not exceed
        // 20.
        limit.rlim_cur = static_cast<rlim_t> (20 - mostUrgentNice);
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur)
            limit.rlim_max = limit.rlim_cur; // only a privileged process may
        // If the hard limit may not be raised, the call fails and changes nothing, so a test must
        // look at `applied` before it relies on the allowance.
        applied = ::setrlimit (RLIMIT_NICE, &limit) == 0;
    }

    ~ScopedNiceLimit() { ::setrlimit (RLIMIT_NICE, &previous); }

    rlimit previous {};
    bool applied = false;
};

/** Runs `work` on a thread of its own and waits for it. */
template <typename Work>
void onNewThread (Work work)
{
    // An unprivileged thread may be unable to undo a raised nice value, so the change is left to
    // end with this thread.
    std::thread thread (work);
    thread.join();
}
} // namespace

TEST (ThreadPriority, LessUrgentIsAlwaysAllowedAndConcernsTheCallingThreadOnly)
{
    const auto mine = platform::currentThreadNice();

    onNewThread ([mine]
                 {
                     EXPECT_EQ (platform::currentThreadNice(), mine);
                     EXPECT_EQ (platform::makeCurrentThreadLessUrgent (3), std::min (19, mine + 3));
                     EXPECT_EQ (platform::currentThreadNice(), std::min (19, mine + 3));
                     EXPECT_EQ (platform::makeCurrentThreadLessUrgent (100), 19);
                 });

    EXPECT_EQ (platform::currentThreadNice(), mine);
}

TEST (ThreadPriority, NeverMoreUrgentWithoutAnAllowanceEvenWhenPrivileged)
{
    const auto mine = platform::currentThreadNice();
    const ScopedNiceLimit none (20);
    ASSERT_TRUE (none.applied);

    onNewThread ([mine]
                 {
                     const auto lowered = platform::makeCurrentThreadLessUrgent (3);
                     EXPECT_EQ (lowered, std::min (19, mine + 3));
                     // With no allowance the present value is already the most urgent one, so
                     // neither request for 5 levels may move it.
                     EXPECT_EQ (platform::mostUrgentNiceAllowed(), lowered);
                     EXPECT_EQ (platform::makeCurrentThreadMoreUrgent (5), lowered);

                     const platform::ScopedUrgentThread urgent (5);
                     EXPECT_EQ (platform::currentThreadNice(), lowered);
                 });
}

TEST (ThreadPriority, MoreUrgentAsFarAsTheNiceLimitAllows)
{
    const auto mine = platform::currentThreadNice();
    // From 15 the largest step below reaches 18, still under the cap of 19, so the plain sums
    // hold.
    if (mine > 15)
        GTEST_SKIP() << "this process runs at nice " << mine;

    // An allowance down to one level above this thread's.
    const ScopedNiceLimit some (mine + 1);
    if (! some.applied)
        GTEST_SKIP() << "RLIMIT_NICE cannot be raised here";

    onNewThread ([mine]
                 {
                     platform::makeCurrentThreadLessUrgent (3);
                     EXPECT_EQ (platform::mostUrgentNiceAllowed(), mine + 1);
                     EXPECT_EQ (platform::makeCurrentThreadMoreUrgent (5), mine + 1);
                     EXPECT_EQ (platform::currentThreadNice(), mine + 1);

                     // Scoped: threads started meanwhile inherit it, the
                     // thread itself gets its own back.
                     platform::makeCurrentThreadLessUrgent (2);
                     {
                         const platform::ScopedUrgentThread urgent (10);
                         EXPECT_EQ (platform::currentThreadNice(), mine + 1);
                         onNewThread ([mine] { EXPECT_EQ (platform::currentThreadNice(), mine + 1); });
                     }
                     // The value from before the scope: the mine + 1 reached above, plus 2.
                     EXPECT_EQ (platform::currentThreadNice(), mine + 3);
                 });
}
