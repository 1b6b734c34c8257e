#include "platform/threads/MessageThreadTimer.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
/** Runs the message loop until a message posted now has been handled, so
    that everything the loop had ready by then was dispatched as well. */
void pumpOnceRound()
{
    bool handled = false;
    juce::MessageManager::callAsync ([&handled] { handled = true; });
    ASSERT_TRUE (pumpUntil ([&handled] { return handled; }));
}
} // namespace

TEST (MessageThreadTimer, TicksOnTheMessageThreadUntilStoppedEvenWithATickDue)
{
    int ticks = 0;
    bool allOnMessageThread = true;
    platform::MessageThreadTimer timer ([&] {
        ++ticks;
        allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    });

    EXPECT_FALSE (timer.isRunning());
    timer.start (2);
    EXPECT_TRUE (timer.isRunning());
    ASSERT_TRUE (pumpUntil ([&] { return ticks >= 5; }));
    EXPECT_TRUE (allOnMessageThread);

    // Busy past several expiries, then stopped before the loop comes round:
    // the tick already due never comes.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    timer.stop();
    EXPECT_FALSE (timer.isRunning());
    const auto ticksWhenStopped = ticks;
    pumpOnceRound();
    pumpMessages (30);
    EXPECT_EQ (ticks, ticksWhenStopped);

    // A restart ticks again, at the new interval.
    timer.start (1);
    EXPECT_TRUE (pumpUntil ([&] { return ticks >= ticksWhenStopped + 3; }));
}

TEST (MessageThreadTimer, ItsCallbackMayStopRestartOrDeleteIt)
{
    {
        int ticks = 0;
        platform::MessageThreadTimer* self = nullptr;
        platform::MessageThreadTimer timer ([&] {
            ++ticks;
            self->stop();
            if (ticks < 3)
                self->start (1);
        });
        self = &timer;

        timer.start (1);
        ASSERT_TRUE (pumpUntil ([&] { return ticks == 3; }));
        pumpOnceRound();
        pumpMessages (20);
        EXPECT_EQ (ticks, 3);
        EXPECT_FALSE (timer.isRunning());
    }

    // Deleted by its own tick; the loop goes on without it (a sanitized
    // build sees any touch of the freed timer).
    auto owned = std::make_unique<platform::MessageThreadTimer> (std::function<void()> {});
    bool deleted = false;
    owned = std::make_unique<platform::MessageThreadTimer> ([&] {
        owned.reset();
        deleted = true;
    });
    owned->start (1);
    ASSERT_TRUE (pumpUntil ([&] { return deleted; }));
    pumpOnceRound();
    EXPECT_EQ (owned, nullptr);

    // Deleted by another event of the same round of the loop, after the
    // timer's own expiry was seen ready beside it.
    owned = std::make_unique<platform::MessageThreadTimer> ([] {});
    owned->start (1);
    std::this_thread::sleep_for (std::chrono::milliseconds (10));
    juce::MessageManager::callAsync ([&owned] { owned.reset(); });
    ASSERT_TRUE (pumpUntil ([&owned] { return owned == nullptr; }));
    pumpOnceRound();

    // Two timers at once each keep their own ticks.
    int first = 0, second = 0;
    platform::MessageThreadTimer a ([&] { ++first; }), b ([&] { ++second; });
    a.start (1);
    b.start (3);
    EXPECT_TRUE (pumpUntil ([&] { return first >= 5 && second >= 2; }));
}
