/*
 * Checks three calls that work on whole memory pages, using heap buffers whose sizes and offsets
 * do not fit page edges. Huge-page advice must leave contents and writability alone,
 * zeroAndReleasePages must clear exactly its range and lower the process's resident memory, and
 * touchPagesInParallel must bring pages in without changing their zeros. Each test first passes a
 * null pointer and then walks a table of cases. Residency is read from the Linux sources
 * /proc/self/status and mincore.
 */
#include "platform/memory/MemoryAdvice.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
        // The extra byte keeps the request above zero even for the empty case, where calloc could
        // otherwise return null and fail the check below.
        std::unique_ptr<char, decltype (&std::free)> block (static_cast<char*> (std::calloc (c.bytes + c.offset + 1, 1)), &std::free);
        ASSERT_NE (block, nullptr);
        auto* buffer = block.get() + c.offset;

        platform::adviseHugePages (buffer, c.bytes);

        for (std::size_t i = 0; i < c.bytes; i += 4096)
        {
            EXPECT_EQ (buffer[i], 0);
            // Marks each 4096-byte step with its own number: 1 at offset 0, 2 at 4096, wrapping to
            // 0 at the 256th. The second loop reads them only after all are written, so two steps
            // sharing memory would show.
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

    // Without the line both readings are 0, so the drop is 0 and the test fails instead of passing
    // unnoticed.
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
        // Leaves 64 guard bytes behind the range, besides the offset bytes in front. For 5000
        // bytes at offset 4000 the total is 9064, and only bytes 4000 to 8999 may turn to zero.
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
        // The size is tested first, because an empty range has no last byte to read.
        EXPECT_TRUE (c.bytes == 0 || buffer[c.bytes - 1] == 0x5c);
    }

    constexpr std::size_t large = std::size_t { 64 } << 20;
    std::unique_ptr<char, decltype (&std::free)> block (static_cast<char*> (std::malloc (large)), &std::free);
    ASSERT_NE (block, nullptr);
    // Writing makes the pages resident; without it there would be little memory to give back.
    std::memset (block.get(), 1, large);
    const auto before = residentKilobytes();
    platform::zeroAndReleasePages (block.get(), large);
    // The block is still allocated here, so the drop comes from the call and not from free. Asking
    // for 48 of the 64 MiB leaves room for partial pages and other changes in the process.
    EXPECT_GT (before - residentKilobytes(), 48.0 * 1024.0);
}

namespace
{
/** True when every page of [buffer, buffer + bytes) is resident. */
bool allResident (const void* buffer, std::size_t bytes)
{
    const auto pageSize = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));
    // mincore needs a page-aligned start, so the address is rounded down: with 4096-byte pages
    // 0x12345 becomes 0x12000.
    const auto start = reinterpret_cast<std::uintptr_t> (buffer) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t> (buffer) + bytes;
    // One state byte per page, rounded up: 8193 bytes from the aligned start need (8193 + 4095) /
    // 4096 = 3.
    std::vector<unsigned char> states ((end - start + pageSize - 1) / pageSize);

    if (mincore (reinterpret_cast<void*> (start), end - start, states.data()) != 0)
        return false;

    // Only the lowest bit of a state tells residency; the others are not to be relied on.
    return std::all_of (states.begin(), states.end(), [] (unsigned char state) { return (state & 1) != 0; });
}
} // namespace

TEST (MemoryAdvice, TouchPagesInParallelBringsEveryPageInAndLeavesItZero)
{
    struct Case
    {
        std::size_t floats;
        int threads;
    };

    // One float, a part of a page, a stretch ending off a page edge, and
    // large buffers on one thread, on a few, and on more threads than pages.
    constexpr std::size_t mebibyteFloats = (std::size_t { 1 } << 20) / sizeof (float);
    const Case cases[] = {
        { 1, 4 }, { 1000, 4 }, { 3 * mebibyteFloats + 77, 3 }, { 24 * mebibyteFloats, 1 },
        { 24 * mebibyteFloats + 5, 4 }, { 9 * mebibyteFloats, 64 },
    };

    platform::touchPagesInParallel (nullptr, 100, 4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.floats) + " floats on " + std::to_string (c.threads) + " threads");
        std::unique_ptr<float, decltype (&std::free)> block (static_cast<float*> (std::calloc (c.floats, sizeof (float))), &std::free);
        ASSERT_NE (block, nullptr);

        platform::touchPagesInParallel (block.get(), c.floats, c.threads);

        // Checked before the values are read, because reading would itself bring missing pages in.
        EXPECT_TRUE (allResident (block.get(), c.floats * sizeof (float)));
        EXPECT_TRUE (std::all_of (block.get(), block.get() + c.floats, [] (float x) { return x == 0.0f; }));
    }
}
