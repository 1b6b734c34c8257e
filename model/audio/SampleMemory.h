#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

class SampleMemory;

/**
    A block of floats for sample data, given back when it goes: to the
    SampleMemory it came from, or to the system for a block taken without
    one. Move-only.

    Threads: a block belongs to one owner at a time; it may be made and
    dropped on any thread.
*/
class SampleBlock final
{
public:
    SampleBlock() = default;
    ~SampleBlock()                                  { reset(); }

    SampleBlock (SampleBlock&& other) noexcept;
    SampleBlock& operator= (SampleBlock&& other) noexcept;

    /** Room for at least count floats, left uninitialised: the smallest of
        the memory's spare blocks that holds them, unless a quarter of it or
        more would lie unused, else new from the system (and advised for huge
        pages). A null memory always takes new memory, which goes back
        to the system with the block.
        @throws std::bad_alloc */
    static SampleBlock take (const std::shared_ptr<SampleMemory>& memory, size_t count);

    float* get() const noexcept                     { return data; }
    size_t getCapacity() const noexcept             { return capacity; }

    /** Gives the block back now; it is empty afterwards. */
    void reset() noexcept;

private:
    float* data = nullptr;
    size_t capacity = 0;   ///< floats
    std::shared_ptr<SampleMemory> memory;

    JUCE_DECLARE_NON_COPYABLE (SampleBlock)
};

/**
    The memory of sample data, kept for the next samples instead of going back
    to the system: a block that is given back stays as a spare as long as the
    spare and the taken blocks together stay within the limit, and the next
    block of about its size reuses it. So samples read again (a cleared
    catalogue, a package read once more after the cache dropped it) and the
    buffers that files are read into cost no fresh pages, while the memory
    that samples take never grows past the limit because of the spares: a
    block that does not fit within it goes back at once, and spares are
    released before new memory passes it.

    Threads: every member may be called from any thread; one mutex guards the
    spares and the counts, and is taken after (never around) any other lock
    of the sample cache.
*/
class SampleMemory final
{
public:
    explicit SampleMemory (size_t limitInBytes);
    ~SampleMemory();

    /** The most bytes that taken and spare blocks may reach because of the
        spares; spares beyond it are released at once. */
    void setLimit (size_t limitInBytes);

    /** Bytes held as spares, and bytes of the blocks taken and not yet given
        back. */
    size_t getSpareBytes() const;
    size_t getTakenBytes() const;

private:
    friend class SampleBlock;

    float* take (size_t count, size_t& capacity);
    void giveBack (float* data, size_t capacity) noexcept;
    void releaseSparesLocked (size_t room) noexcept;

    mutable std::mutex lock;
    std::multimap<size_t, float*> spares;   ///< by capacity in floats
    size_t limit;
    size_t spareBytes = 0, takenBytes = 0;

    JUCE_DECLARE_NON_COPYABLE (SampleMemory)
};
