#pragma once

#include <cstddef>

namespace platform
{
/** Asks the system to back the whole 2 MB pages inside a large buffer with
    huge pages, so that its first writes cost a page fault per 2 MB instead
    of per 4 kB. A hint: nothing happens for a buffer smaller than such a
    page or where the system does not take it. Any thread. */
void adviseHugePages (void* buffer, std::size_t bytes) noexcept;
} // namespace platform
