#pragma once

/**
    Urgency of the calling thread among the system's others, by its nice
    value, which Linux keeps per thread (a thread started later inherits
    its starter's). Only what an unprivileged process may do is done: any
    thread may be made less urgent, and more urgent only as far as the
    process's RLIMIT_NICE allows (usually not at all); privileges such as
    CAP_SYS_NICE are never relied on, so the program behaves the same for
    every user. Any thread; each call concerns the calling thread only.
*/
namespace platform
{
/** The calling thread's nice value (-20, most urgent, to 19). */
int currentThreadNice();

/** The lowest nice value the calling thread may take without privileges:
    20 - RLIMIT_NICE, and never above its current value. */
int mostUrgentNiceAllowed();

/** Makes the calling thread more urgent by up to `steps` nice levels, as
    far as mostUrgentNiceAllowed(); returns the nice value it then has. */
int makeCurrentThreadMoreUrgent (int steps);

/** Makes the calling thread less urgent by `steps` nice levels (at most
    to 19); returns the nice value it then has. */
int makeCurrentThreadLessUrgent (int steps);

/** Makes the calling thread more urgent for the life of this object (as
    far as allowed) and gives it back its nice value afterwards, so that the
    threads it starts meanwhile begin at that urgency. */
class ScopedUrgentThread final
{
public:
    explicit ScopedUrgentThread (int steps);
    ~ScopedUrgentThread();

    ScopedUrgentThread (const ScopedUrgentThread&) = delete;
    ScopedUrgentThread& operator= (const ScopedUrgentThread&) = delete;

private:
    int previousNice;
};
} // namespace platform
