/*
 * Reads and changes the calling thread's nice value through getpriority and setpriority. Raising
 * and lowering urgency both clamp a target first and call the system only if it differs from the
 * current value. Each change returns a fresh reading, so a refused one shows the old value.
 */
#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace
{
constexpr int leastUrgentNice = 19;

id_t currentThreadId()
{
    return static_cast<id_t> (::syscall (SYS_gettid));
}

int setCurrentThreadNice (int nice)
{
    ::setpriority (PRIO_PROCESS, currentThreadId(), nice);
    return platform::currentThreadNice();
}
} // namespace

namespace platform
{
int currentThreadNice()
{
    // -1 is also a valid nice value, so only errno tells a failure apart.
    errno = 0;
    const auto nice = ::getpriority (PRIO_PROCESS, currentThreadId());
    return errno == 0 ? nice : 0;
}

int mostUrgentNiceAllowed()
{
    const auto current = currentThreadNice();
    rlimit limit {};

    if (::getrlimit (RLIMIT_NICE, &limit) != 0)
        return current;

    // RLIMIT_NICE counts 1 (nice 19) to 40 (nice -20).
    const auto allowedBySoftLimit = limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - static_cast<int> (std::min<rlim_t> (limit.rlim_cur, 40));
    // A soft limit of 25 gives -5; 0 gives 20, so the current value wins.
    return std::min (current, allowedBySoftLimit);
}

int makeCurrentThreadMoreUrgent (int steps)
{
    const auto current = currentThreadNice();
    // From nice 0, 5 steps with -3 allowed stop at -3.
    const auto target = std::max (current - std::max (0, steps), mostUrgentNiceAllowed());
    return target < current ? setCurrentThreadNice (target) : current;
}

int makeCurrentThreadLessUrgent (int steps)
{
    const auto current = currentThreadNice();
    const auto target = std::min (leastUrgentNice, current + std::max (0, steps));
    return target > current ? setCurrentThreadNice (target) : current;
}

ScopedUrgentThread::ScopedUrgentThread (int steps)
    : previousNice (currentThreadNice())
{
    makeCurrentThreadMoreUrgent (steps);
}

ScopedUrgentThread::~ScopedUrgentThread()
{
    if (currentThreadNice() != previousNice)
        setCurrentThreadNice (previousNice);
}
} // namespace platform
