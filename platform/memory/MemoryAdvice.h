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
/** Makes every page of a buffer resident by writing a zero into each, on
    up to `threads` threads at once (the calling thread among them), each
    over its own stretch of whole huge pages. For fresh heap memory that is
    all zero anyway (from calloc) and is about to be written in full: the
    system clears each new page on its first write, which costs far more
    than the write, and several cores clear them in a fraction of the time.
    Returns once every page is in. Any thread; nobody else may use the
    buffer meanwhile. */
void touchPagesInParallel (float* buffer, std::size_t count, int threads) noexcept;

/** Makes the whole pages inside a buffer resident and writable in one
    request to the system (MADV_POPULATE_WRITE), before the buffer is
    written: far cheaper than taking a page fault for each page on its first
    write, as fresh heap memory otherwise does. A hint: where the system
    does not take it, the pages come in on their first write as before. Any
    thread. */
void populatePages (void* buffer, std::size_t bytes) noexcept;
} // namespace platform
