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
