#pragma once

#include <cstddef>

/**
    How far the heap grew at most while a measure ran: the largest sum of the
    bytes allocated minus the bytes freed since it started, taken at every
    allocation of any thread. Counted through AddressSanitizer's allocator,
    which reports every allocation and free; in builds without it nothing is
    counted and isAvailable() is false.

    One measure at a time; made and read on one thread.
*/
class HeapPeak final
{
public:
    /** Starts counting from 0. */
    HeapPeak();
    ~HeapPeak();

    /** Whether this build counts at all. */
    static bool isAvailable() noexcept;

    /** The most bytes the heap held above what it held at the start. */
    size_t getPeakBytes() const noexcept;

    HeapPeak (const HeapPeak&) = delete;
    HeapPeak& operator= (const HeapPeak&) = delete;
};
