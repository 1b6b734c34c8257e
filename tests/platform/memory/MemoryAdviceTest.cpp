#include "platform/memory/MemoryAdvice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

TEST (MemoryAdvice, HugePageAdviceLeavesAnyBufferUsable)
{
    struct Case
    {
        std::size_t bytes;
        std::size_t offset;
    };

    // Small, exactly one huge page, and large ones starting off a page edge.
    const Case cases[] = { { 0, 0 }, { 100, 0 }, { std::size_t { 2 } << 20, 0 }, { std::size_t { 9 } << 20, 12 }, { (std::size_t { 5 } << 20) + 3, 4096 } };

    platform::adviseHugePages (nullptr, std::size_t { 8 } << 20);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        std::unique_ptr<char, decltype (&std::free)> block (static_cast<char*> (std::calloc (c.bytes + c.offset + 1, 1)), &std::free);
        ASSERT_NE (block, nullptr);
        auto* buffer = block.get() + c.offset;

        platform::adviseHugePages (buffer, c.bytes);

        for (std::size_t i = 0; i < c.bytes; i += 4096)
        {
            EXPECT_EQ (buffer[i], 0);
            buffer[i] = static_cast<char> (i / 4096 + 1);
        }

        for (std::size_t i = 0; i < c.bytes; i += 4096)
            ASSERT_EQ (buffer[i], static_cast<char> (i / 4096 + 1));
    }
}
