/*
 * Tracks net heap growth through AddressSanitizer's allocation hooks. The hooks add to and
 * subtract from one shared total and raise a peak, but only while a HeapPeak object has counting
 * switched on. The counters are global, so a second object would reset the first one's figures.
 */
#include "HeapPeak.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
 #define VELMORA_HEAP_PEAK 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define VELMORA_HEAP_PEAK 1
 #endif
#endif

#if VELMORA_HEAP_PEAK
// The sanitizer's allocator interface; GCC installs no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size (const volatile void* pointer);
#endif

namespace
{
std::atomic<bool> counting { false };
std::atomic<int64_t> held { 0 };
std::atomic<int64_t> peak { 0 };

#if VELMORA_HEAP_PEAK
void allocated (const volatile void*, size_t size)
{
    if (! counting.load (std::memory_order_relaxed))
        return;

    // fetch_add returns the total from before, so size is added again: with 100 held, a block of
    // 50 gives 150.
    const auto now = held.fetch_add (static_cast<int64_t> (size), std::memory_order_relaxed) + static_cast<int64_t> (size);
    auto highest = peak.load (std::memory_order_relaxed);

    // A failed exchange reloads highest, so the loop ends once this thread has stored its total or
    // another has stored one at least as high.
    while (now > highest && ! peak.compare_exchange_weak (highest, now, std::memory_order_relaxed))
    {
    }
}

// Blocks from before the measure are subtracted too when freed during it, so held can drop below
// 0.
void freed (const volatile void* pointer)
{
    // Called before the block goes, while its size can still be asked.
    if (counting.load (std::memory_order_relaxed) && pointer != nullptr)
        held.fetch_sub (static_cast<int64_t> (__sanitizer_get_allocated_size (pointer)), std::memory_order_relaxed);
}

bool installHooks()
{
    // The static makes the installation happen once per process. The hooks then stay in place, and
    // counting decides whether they do anything.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks (allocated, freed) != 0;
    return installed;
}
#else
bool installHooks()
{
    return false;
}
#endif
} // namespace

HeapPeak::HeapPeak()
{
    // Both totals are reset before counting goes on, so allocations of other threads are not wiped
    // out by the reset.
    held = 0;
    peak = 0;
    counting = installHooks();
}

HeapPeak::~HeapPeak()
{
    counting = false;
}

bool HeapPeak::isAvailable() noexcept
{
    return installHooks();
}

size_t HeapPeak::getPeakBytes() const noexcept
{
    return static_cast<size_t> (std::max<int64_t> (0, peak.load()));
}
