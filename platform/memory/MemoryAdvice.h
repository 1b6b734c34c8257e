#pragma once

#include <cstddef>

namespace platform
{
/** Asks the system to back the whole 2 MB pages inside a large buffer with
    huge pages, so that its first writes cost a page fault per 2 MB instead
    of per 4 kB. A hint: nothing happens for a buffer smaller than such a
    page or where the system does not take it. Any thread. */
void adviseHugePages (void* buffer, std::size_t bytes) noexcept;

/** Sets a buffer of heap memory (from malloc, calloc or new) to zero and
    gives the whole pages inside it back to the system: they cost memory
    again only once they are written, and read as zero until then. The bytes
    before the first and after the last whole page are cleared in place.
    Cheap for a large buffer whatever it held. Any thread; nobody else may
    use the buffer meanwhile. */
void zeroAndReleasePages (void* buffer, std::size_t bytes) noexcept;
} // namespace platform
