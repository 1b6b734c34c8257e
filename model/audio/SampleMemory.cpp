/*
 * Hands out float buffers and keeps returned ones, sorted by capacity, so that later requests can
 * reuse them. A block taken with a memory holds a shared pointer to it and returns its buffer
 * there on reset; one taken without a memory frees its buffer directly. The spare and taken byte
 * counts change under the same mutex as the map, and their sum is what the limit is compared with.
 */
#include "SampleMemory.h"

#include "platform/memory/MemoryAdvice.h"

#include <cstdlib>
#include <iterator>
#include <new>
#include <utility>

namespace
{
/** New memory for count floats, advised for huge pages.
    @throws std::bad_alloc */
float* allocateFloats (size_t count)
{
    auto* data = static_cast<float*> (std::malloc (count * sizeof (float)));

    if (data == nullptr)
        throw std::bad_alloc();

    platform::adviseHugePages (data, count * sizeof (float));
    return data;
}
} // namespace

//==============================================================================
SampleBlock::SampleBlock (SampleBlock&& other) noexcept
    : data (std::exchange (other.data, nullptr))
    , capacity (std::exchange (other.capacity, 0))
    , memory (std::move (other.memory))
{
}

SampleBlock& SampleBlock::operator= (SampleBlock&& other) noexcept
{
    if (this != &other)
    {
        // The old buffer goes back first, while the members still describe it; overwriting them
        // would leak it.
        reset();
        data = std::exchange (other.data, nullptr);
        capacity = std::exchange (other.capacity, 0);
        memory = std::move (other.memory);
    }

    return *this;
}

SampleBlock SampleBlock::take (const std::shared_ptr<SampleMemory>& memory, size_t count)
{
    SampleBlock block;

    if (count == 0)
        return block;

    if (memory != nullptr)
    {
        // The capacity may come back larger than count. If this throws, the block is still empty
        // and its destructor gives nothing back.
        block.data = memory->take (count, block.capacity);
        block.memory = memory;
    }
    else
    {
        block.data = allocateFloats (count);
        block.capacity = count;
    }

    return block;
}

void SampleBlock::reset() noexcept
{
    if (data != nullptr)
    {
        if (memory != nullptr)
            memory->giveBack (data, capacity);
        else
            std::free (data);
    }

    data = nullptr;
    capacity = 0;
    // Comes last because this may be the final reference, which destroys the memory and frees its
    // spares.
    memory.reset();
}

//==============================================================================
SampleMemory::SampleMemory (size_t limitInBytes)
    : limit (limitInBytes)
{
}

SampleMemory::~SampleMemory()
{
    // Taken blocks hold the memory alive: only spares are left.
    for (auto& spare : spares)
        std::free (spare.second);
}

void SampleMemory::setLimit (size_t limitInBytes)
{
    const std::lock_guard<std::mutex> guard (lock);
    limit = limitInBytes;
    releaseSparesLocked (0);
}

size_t SampleMemory::getSpareBytes() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return spareBytes;
}

size_t SampleMemory::getTakenBytes() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return takenBytes;
}

float* SampleMemory::take (size_t count, size_t& capacity)
{
    const std::lock_guard<std::mutex> guard (lock);

    // The smallest spare that holds count, unless a quarter of it or more
    // would lie unused.
    const auto fit = spares.lower_bound (count);

    // For 800 floats a spare of 1000 is reused (200 * 4 < 1000); for 750 it is not (250 * 4 =
    // 1000). Larger spares would waste more, so one look is enough.
    if (fit != spares.end() && (fit->first - count) * 4 < fit->first)
    {
        capacity = fit->first;
        auto* data = fit->second;
        spares.erase (fit);
        spareBytes -= capacity * sizeof (float);
        takenBytes += capacity * sizeof (float);
        return data;
    }

    releaseSparesLocked (count * sizeof (float));
    auto* data = allocateFloats (count);
    capacity = count;
    // Counted only once the allocation succeeded, so a throw leaves the count right.
    takenBytes += count * sizeof (float);
    return data;
}

void SampleMemory::giveBack (float* data, size_t capacity) noexcept
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto bytes = capacity * sizeof (float);
    // Subtracted first, or the sum below would count this block twice.
    takenBytes -= bytes;

    if (spareBytes + takenBytes + bytes <= limit)
    {
        try
        {
            spares.emplace (capacity, data);
            spareBytes += bytes;
            return;
        }
        catch (const std::bad_alloc&)
        {
        }
    }

    std::free (data);
}

// Taken blocks are out of reach here, so the sum may still exceed the limit once no spare is left.
void SampleMemory::releaseSparesLocked (size_t room) noexcept
{
    // Largest first: the fewest blocks go back to the system.
    while (! spares.empty() && spareBytes + takenBytes + room > limit)
    {
        const auto largest = std::prev (spares.end());
        spareBytes -= largest->first * sizeof (float);
        std::free (largest->second);
        spares.erase (largest);
    }
}
