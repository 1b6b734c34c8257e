#include "MemoryAdvice.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform
{
void adviseHugePages (void* buffer, std::size_t bytes) noexcept
{
    constexpr std::uintptr_t hugePage = std::uintptr_t { 2 } << 20;
    const auto start = reinterpret_cast<std::uintptr_t> (buffer);
    const auto first = (start + hugePage - 1) & ~(hugePage - 1);
    const auto end = (start + bytes) & ~(hugePage - 1);

    if (buffer != nullptr && end > first)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_HUGEPAGE);
}
} // namespace platform
