// The memory of sample data: blocks given back are kept for the next ones of
// about their size, as long as spares and taken blocks stay within the
// limit; spares make way before new memory passes it.

#include "model/audio/SampleMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr size_t floatsOf (size_t bytes)   { return bytes / sizeof (float); }
} // namespace

TEST (SampleMemory, KeepsWhatComesBackWithinItsLimitAndReusesItForBlocksOfAboutItsSize)
{
    constexpr size_t limit = 4000 * sizeof (float);

    struct Case
    {
        const char* name;
        std::vector<size_t> given;   ///< blocks taken, then given back in turn
        size_t next;                 ///< the block taken afterwards
        size_t reused;               ///< the capacity it reuses, 0 for new memory
        size_t sparesAfter;          ///< spare floats after it was taken
    };

    const Case cases[] = {
        { "the same size", { 1000 }, 1000, 1000, 0 },
        { "the smallest that holds it", { 1000, 1100, 1200 }, 1050, 1100, 2200 },
        { "a quarter would lie unused", { 1000 }, 750, 0, 1000 },
        { "less than a quarter unused", { 1000 }, 751, 1000, 0 },
        { "too small", { 1000 }, 1001, 0, 1000 },
        { "one that does not fit beside the taken ones goes", { 2500, 2000 }, 10, 0, 2000 },
        { "new memory makes the spares go, largest first", { 1000, 2000, 500 }, 2600, 0, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto memory = std::make_shared<SampleMemory> (limit);
        std::vector<const float*> addresses;

        std::vector<SampleBlock> blocks;

        for (const auto count : c.given)
        {
            blocks.push_back (SampleBlock::take (memory, count));
            ASSERT_NE (blocks.back().get(), nullptr);
            addresses.push_back (blocks.back().get());
        }

        for (auto& block : blocks)
            block.reset();

        EXPECT_EQ (memory->getTakenBytes(), 0u);
        EXPECT_LE (memory->getSpareBytes(), limit);

        auto next = SampleBlock::take (memory, c.next);
        ASSERT_NE (next.get(), nullptr);
        EXPECT_EQ (next.getCapacity(), c.reused != 0 ? c.reused : c.next);

        if (c.reused != 0)
        {
            EXPECT_NE (std::find (addresses.begin(), addresses.end(), next.get()), addresses.end());
        }

        EXPECT_EQ (floatsOf (memory->getSpareBytes()), c.sparesAfter);
        EXPECT_EQ (floatsOf (memory->getTakenBytes()), next.getCapacity());
        EXPECT_LE (memory->getSpareBytes() + memory->getTakenBytes(), limit);
    }
}

TEST (SampleMemory, ALowerLimitReleasesSparesAndBlocksOutliveTheMemory)
{
    auto memory = std::make_shared<SampleMemory> (size_t { 1 } << 20);
    SampleBlock::take (memory, 1000);
    SampleBlock::take (memory, 3000);
    EXPECT_EQ (floatsOf (memory->getSpareBytes()), 4000u);

    memory->setLimit (2000 * sizeof (float));
    EXPECT_EQ (floatsOf (memory->getSpareBytes()), 1000u);

    // A block keeps its memory alive, and goes back to it when dropped; a
    // block made without one goes back to the system.
    auto block = SampleBlock::take (memory, 1000);
    const std::weak_ptr<SampleMemory> watched = memory;
    memory.reset();
    EXPECT_FALSE (watched.expired());
    block.get()[999] = 1.0f;

    auto moved = std::move (block);
    EXPECT_EQ (block.get(), nullptr);
    moved.reset();
    EXPECT_TRUE (watched.expired());

    auto own = SampleBlock::take (nullptr, 10);
    ASSERT_NE (own.get(), nullptr);
    EXPECT_EQ (own.getCapacity(), 10u);
    EXPECT_EQ (SampleBlock::take (memory, 0).get(), nullptr);
}
