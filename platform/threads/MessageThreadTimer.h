#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace platform
{
/**
    A repeating timer whose ticks wake the message thread straight from the
    kernel: a timerfd that the message loop polls beside the X connection
    and its message queue.

    juce::Timer runs every timer of the program from one shared thread,
    which posts a message to the message thread at each tick and waits for
    it to be handled. On a busy machine that thread can be held back by
    the scheduler for a hundred milliseconds and more, and every timer with
    it, even though the message thread itself is free. Ticks that must come
    on time, such as the video player's presentation, use this instead, so
    that they depend on the message thread alone.

    When the system gives no timerfd, or the message loop does not run,
    the ticks come from a juce::Timer instead.

    Threads: message thread only; the callback runs there. The callback may
    stop, restart or delete the timer.
*/
class MessageThreadTimer final
{
public:
    explicit MessageThreadTimer (std::function<void()> onTick);
    ~MessageThreadTimer();

    /** Ticks every `intervalMs` milliseconds (at least 1) from now on,
        replacing any earlier interval. Ticks that the message thread was
        too busy to take come as one. */
    void start (int intervalMs);

    /** No further tick comes, even one already due. */
    void stop();

    bool isRunning() const noexcept { return running; }

private:
    //==============================================================================
    void armTimerFd (int intervalMs);
    void tick();

    struct FallbackTimer final : juce::Timer
    {
        explicit FallbackTimer (MessageThreadTimer& t) : owner (t) {}
        void timerCallback() override { owner.tick(); }
        MessageThreadTimer& owner;
    };

    std::function<void()> callback;
    FallbackTimer fallback { *this };

    // The loop calls every callback whose descriptor was ready in one go,
    // so one may come after an earlier one in the same round deleted this
    // timer: the loop's copy of the callback sees this expire first.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    int timerFd = -1;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadTimer)
};
} // namespace platform
