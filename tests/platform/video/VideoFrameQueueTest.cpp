#include "platform/video/VideoFrameQueue.h"

#include <gtest/gtest.h>

namespace
{
void fill (VideoFrameQueue& queue, std::initializer_list<double> times)
{
    for (const auto time : times)
        EXPECT_TRUE (queue.push ({ {}, time, 0.04 }));
}
} // namespace

TEST (VideoFrameQueue, TakesTheNewestDueFrameAndDropsTheOnesItReplaces)
{
    struct Case
    {
        double position;
        bool evenIfEarly;
        std::optional<double> taken;
        int dropped;
        size_t left;
    };

    const Case cases[] = {
        { -0.01, false, std::nullopt, 0, 4 }, // nothing due yet
        { -0.01, true, 0.0, 0, 3 },           // first picture after a seek
        { 0.0, false, 0.0, 0, 3 },
        { 0.039, false, 0.0, 0, 3 },
        { 0.04, false, 0.04, 1, 2 },
        { 0.09, false, 0.08, 2, 1 },
        { 0.09, true, 0.08, 2, 1 },
        { 5.0, false, 0.12, 3, 0 }, // far behind: only the newest is shown
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("position " + std::to_string (c.position) + (c.evenIfEarly ? " even if early" : ""));
        VideoFrameQueue queue (4);
        fill (queue, { 0.0, 0.04, 0.08, 0.12 });
        int dropped = 0;

        const auto taken = queue.takeFrameDue (c.position, c.evenIfEarly, dropped);

        ASSERT_EQ (taken.has_value(), c.taken.has_value());
        if (taken.has_value())
        {
            EXPECT_DOUBLE_EQ (taken->time, *c.taken);
        }
        EXPECT_EQ (dropped, c.dropped);
        EXPECT_EQ (queue.size(), c.left);
    }
}

TEST (VideoFrameQueue, WithALateAllowanceAShortHoldUpDropsNothing)
{
    // Frames every 40 ms; the allowance is 30 ms. Each row takes one frame
    // from what the rows above left.
    struct Step
    {
        double position;
        double taken;
        int dropped;
    };

    const Step steps[] = {
        { 0.065, 0.0, 0 },  // held up: 0.04 has been due for 25 ms only
        { 0.070, 0.04, 0 }, // caught up one frame per call
        { 0.085, 0.08, 0 },
        { 0.200, 0.16, 1 }, // a long hold-up: 0.12 is replaced, 0.16 shown late
        { 0.201, 0.20, 0 },
    };

    VideoFrameQueue queue (8);
    fill (queue, { 0.0, 0.04, 0.08, 0.12, 0.16, 0.20, 0.24 });

    for (const auto& step : steps)
    {
        SCOPED_TRACE ("position " + std::to_string (step.position));
        int dropped = 0;
        const auto taken = queue.takeFrameDue (step.position, false, dropped, 0.03);
        ASSERT_TRUE (taken.has_value());
        EXPECT_DOUBLE_EQ (taken->time, step.taken);
        EXPECT_EQ (dropped, step.dropped);
    }

    // Nothing is ever taken before it is due.
    int dropped = 0;
    EXPECT_FALSE (queue.takeFrameDue (0.235, false, dropped, 0.03).has_value());
}

TEST (VideoFrameQueue, HoldsNoMoreThanItsCapacity)
{
    VideoFrameQueue queue (4);
    fill (queue, { 0.0, 0.04, 0.08, 0.12 });
    EXPECT_TRUE (queue.isFull());
    EXPECT_FALSE (queue.push ({ {}, 0.16, 0.04 }));
    EXPECT_EQ (queue.size(), 4u);

    int dropped = 0;
    ASSERT_TRUE (queue.takeFrameDue (0.0, false, dropped).has_value());
    EXPECT_TRUE (queue.push ({ {}, 0.16, 0.04 }));

    queue.clear();
    EXPECT_TRUE (queue.isEmpty());
    EXPECT_FALSE (queue.takeFrameDue (1.0, true, dropped).has_value());
}
