#include "platform/memory/MemoryAdvice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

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

namespace
{
double residentKilobytes()
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6);

    return 0.0;
}
} // namespace

TEST (MemoryAdvice, ZeroAndReleasePagesClearsEveryByteAndGivesTheMemoryBack)
{
    struct Case
    {
        std::size_t bytes;
        std::size_t offset;
    };

    // Inside one page, across a page edge, and large ones off a page edge.
    const Case cases[] = { { 0, 0 }, { 100, 7 }, { 5000, 4000 }, { std::size_t { 3 } << 20, 12 }, { (std::size_t { 5 } << 20) + 3, 4096 } };

    platform::zeroAndReleasePages (nullptr, 4096);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        const auto total = c.bytes + c.offset + 64;
        std::unique_ptr<unsigned char, decltype (&std::free)> block (static_cast<unsigned char*> (std::malloc (total)), &std::free);
        ASSERT_NE (block, nullptr);
        std::memset (block.get(), 0xab, total);
        auto* buffer = block.get() + c.offset;

        platform::zeroAndReleasePages (buffer, c.bytes);

        for (std::size_t i = 0; i < total; ++i)
        {
            const auto inside = i >= c.offset && i < c.offset + c.bytes;

            if (block.get()[i] != (inside ? 0 : 0xab))
                FAIL() << "byte " << i;
        }

        // Still ours to write.
        std::memset (buffer, 0x5c, c.bytes);
        EXPECT_TRUE (c.bytes == 0 || buffer[c.bytes - 1] == 0x5c);
    }

    constexpr std::size_t large = std::size_t { 64 } << 20;
    std::unique_ptr<char, decltype (&std::free)> block (static_cast<char*> (std::malloc (large)), &std::free);
    ASSERT_NE (block, nullptr);
    std::memset (block.get(), 1, large);
    const auto before = residentKilobytes();
    platform::zeroAndReleasePages (block.get(), large);
    EXPECT_GT (before - residentKilobytes(), 48.0 * 1024.0);
}
