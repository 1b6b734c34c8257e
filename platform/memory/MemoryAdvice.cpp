#include "MemoryAdvice.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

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
} // namespace platform
