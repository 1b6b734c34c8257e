#include "MessageThreadTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform
{
MessageThreadTimer::MessageThreadTimer (std::function<void()> onTick)
    : callback (std::move (onTick))
{
    // The message loop's poll exists with the message manager.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    JUCE_ASSERT_MESSAGE_THREAD

    timerFd = ::timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd >= 0)
        juce::LinuxEventLoop::registerFdCallback (timerFd, [this, token = std::weak_ptr<bool> (alive)] (int) {
            if (! token.expired())
                tick();
        });
}

MessageThreadTimer::~MessageThreadTimer()
{
    JUCE_ASSERT_MESSAGE_THREAD
    fallback.stopTimer();

    if (timerFd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback (timerFd);
        ::close (timerFd);
    }
}

void MessageThreadTimer::start (int intervalMs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    intervalMs = std::max (1, intervalMs);
    running = true;

    if (timerFd >= 0)
        armTimerFd (intervalMs);
    else
        fallback.startTimer (intervalMs);
}

void MessageThreadTimer::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    running = false;

    if (timerFd >= 0)
        armTimerFd (0);
    else
        fallback.stopTimer();
}

void MessageThreadTimer::armTimerFd (int intervalMs)
{
    itimerspec interval {};
    interval.it_interval.tv_sec = intervalMs / 1000;
    interval.it_interval.tv_nsec = static_cast<long> (intervalMs % 1000) * 1000000L;
    interval.it_value = interval.it_interval; // all zero disarms
    ::timerfd_settime (timerFd, 0, &interval, nullptr);

    // An expiry not yet read would otherwise wake the loop once more.
    uint64_t expirations = 0;
    [[maybe_unused]] const auto read = ::read (timerFd, &expirations, sizeof (expirations));
}

void MessageThreadTimer::tick()
{
    if (timerFd >= 0)
    {
        // Reading clears the readiness; nothing to read means the timer was
        // stopped or re-armed since the loop's poll saw it ready.
        uint64_t expirations = 0;
        if (::read (timerFd, &expirations, sizeof (expirations)) != static_cast<ssize_t> (sizeof (expirations)))
            return;
    }

    // The callback may delete this timer, so it runs from a copy and
    // nothing of the timer is touched after.
    if (running && callback != nullptr)
    {
        const auto onTick = callback;
        onTick();
    }
}
} // namespace platform
