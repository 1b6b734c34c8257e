#include "MemoryAdvice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace platform
{
namespace
{
/** The whole pages of the given size inside [buffer, buffer + bytes). */
struct PageRange
{
    std::uintptr_t first = 0, end = 0;

    PageRange (const void* buffer, std::size_t bytes, std::uintptr_t pageSize) noexcept
    {
        const auto start = reinterpret_cast<std::uintptr_t> (buffer);
        first = (start + pageSize - 1) & ~(pageSize - 1);
        end = (start + bytes) & ~(pageSize - 1);
    }

    bool isEmpty() const noexcept { return end <= first; }
};
} // namespace

void adviseHugePages (void* buffer, std::size_t bytes) noexcept
{
    constexpr std::uintptr_t hugePage = std::uintptr_t { 2 } << 20;
    const PageRange pages (buffer, bytes, hugePage);

    if (buffer != nullptr && ! pages.isEmpty())
        madvise (reinterpret_cast<void*> (pages.first), pages.end - pages.first, MADV_HUGEPAGE);
}

void populatePages (void* buffer, std::size_t bytes) noexcept
{
   #ifdef MADV_POPULATE_WRITE
    static const auto pageSize = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));
    const PageRange pages (buffer, bytes, pageSize);

    if (buffer != nullptr && ! pages.isEmpty())
        madvise (reinterpret_cast<void*> (pages.first), pages.end - pages.first, MADV_POPULATE_WRITE);
   #else
    (void) buffer;
    (void) bytes;
   #endif
}

void zeroAndReleasePages (void* buffer, std::size_t bytes) noexcept
{
    if (buffer == nullptr || bytes == 0)
        return;

    static const auto pageSize = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));
    const PageRange pages (buffer, bytes, pageSize);
    auto* const start = static_cast<char*> (buffer);

    // Private anonymous memory (all of the heap) reads as zero after
    // MADV_DONTNEED; where the advice is refused the pages are cleared here.
    if (pages.isEmpty() || madvise (reinterpret_cast<void*> (pages.first), pages.end - pages.first, MADV_DONTNEED) != 0)
    {
        std::memset (buffer, 0, bytes);
        return;
    }

    std::memset (start, 0, pages.first - reinterpret_cast<std::uintptr_t> (start));
    std::memset (reinterpret_cast<char*> (pages.end), 0, reinterpret_cast<std::uintptr_t> (start + bytes) - pages.end);
}
void touchPagesInParallel (float* buffer, std::size_t count, int threads) noexcept
{
    if (buffer == nullptr || count == 0)
        return;

    static const auto pageSize = static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
    const auto pageFloats = std::max<std::size_t> (1, pageSize / sizeof (float));

    const auto touch = [buffer, pageFloats] (std::size_t from, std::size_t to)
    {
        // A zero where there is one already: only the page's first write
        // matters, and the compiler must not drop it.
        for (auto i = from; i < to; i += pageFloats)
            reinterpret_cast<volatile float*> (buffer)[i] = 0.0f;

        if (from < to)
            reinterpret_cast<volatile float*> (buffer)[to - 1] = 0.0f;
    };

    // Stretches of whole huge pages, so no page is cleared by two threads.
    constexpr std::size_t hugePageFloats = (std::size_t { 2 } << 20) / sizeof (float);
    const auto pages = (count + hugePageFloats - 1) / hugePageFloats;
    const auto parts = std::clamp<std::size_t> (static_cast<std::size_t> (std::max (1, threads)), 1, pages);
    const auto stretch = (pages + parts - 1) / parts * hugePageFloats;

    std::vector<std::thread> helpers;
    std::size_t from = stretch;

    for (; from < count && helpers.size() + 1 < parts; from += stretch)
    {
        try
        {
            helpers.emplace_back (touch, from, std::min (count, from + stretch));
        }
        catch (const std::system_error&)
        {
            break; // no more threads: the rest is touched here
        }
    }

    touch (0, std::min (count, stretch));
    touch (std::min (count, from), count);

    for (auto& helper : helpers)
        helper.join();
}
} // namespace platform
