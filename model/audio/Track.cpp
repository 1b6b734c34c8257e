#include "Track.h"

#include "model/audio/VectorOperations.h"
#include "platform/memory/MemoryAdvice.h"
#include "platform/threads/HelperThreads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

float decibelsToGain (float decibels)
{
    // The sum is formed in single precision on purpose: every gain of the
    // program follows this exact rounding.
    const auto shifted = static_cast<double> (decibels + 100.0f);
    return static_cast<float> (std::exp ((shifted - 100.0) * 0.11512925464970002));
}

float playbackGainForDecibels (float decibels)
{
    return decibels <= -60.0f ? 0.0f : decibelsToGain (decibels);
}

//==============================================================================
void Track::setFormat (uint64_t channels, double rate)
{
    freeBuffers();
    numChannels = channels;
    sampleRate = rate;
    buffers.clear();
    buffers.resize (static_cast<size_t> (channels));
    pointers.assign (static_cast<size_t> (channels), nullptr);
}

void Track::setLength (uint64_t newLength)
{
    if (! reuseBuffers (newLength))
    {
        allocateBuffers (newLength, false);
        return;
    }

    for (auto* channel : pointers)
        platform::zeroAndReleasePages (channel, static_cast<size_t> (newLength) * sizeof (float));
}

void Track::setLengthForOverwrite (uint64_t newLength)
{
    if (! reuseBuffers (newLength))
        allocateBuffers (newLength, true);
}

void Track::takeBuffersFrom (Track& other)
{
    if (&other == this || other.numChannels != numChannels || other.sampleRate != sampleRate
        || other.buffers.size() != buffers.size())
        return;

    freeBuffers();
    std::swap (buffers, other.buffers);
    std::swap (pointers, other.pointers);
    capacity = other.capacity;
    other.freeBuffers();
}

bool Track::reuseBuffers (uint64_t newLength)
{
    if (newLength == 0 || newLength > capacity || pointers.empty()
        || std::find (pointers.begin(), pointers.end(), nullptr) != pointers.end())
        return false;

    // A shorter track holds no more memory than it needs.
    for (auto* channel : pointers)
        platform::zeroAndReleasePages (channel + newLength, static_cast<size_t> (capacity - newLength) * sizeof (float));

    length = newLength;
    return true;
}

void Track::allocateBuffers (uint64_t newLength, bool touchAllPages)
{
    freeBuffers();

    if (newLength == 0)
        return;

    // calloc hands large blocks over as untouched zero pages: a track costs
    // memory and time only where something is written into it. Each channel
    // starts on a cache line, so whole lines of it can be written at once.
    constexpr size_t line = 64;
    constexpr auto lineFloats = line / sizeof (float);

    for (size_t c = 0; c < buffers.size(); ++c)
    {
        buffers[c].reset (newLength <= std::numeric_limits<size_t>::max() / sizeof (float) - line
                              ? static_cast<float*> (std::calloc (static_cast<size_t> (newLength) + lineFloats, sizeof (float)))
                              : nullptr);

        if (buffers[c] == nullptr)
        {
            freeBuffers();
            throw std::bad_alloc();
        }

        const auto address = reinterpret_cast<std::uintptr_t> (buffers[c].get());
        pointers[c] = buffers[c].get() + ((line - address % line) % line) / sizeof (float);
        platform::adviseHugePages (pointers[c], static_cast<size_t> (newLength) * sizeof (float));
    }

    // Pages cleared side by side on a few cores cost a fraction of the
    // wait; a short track is not worth the threads.
    constexpr uint64_t shortestTouchedInParallel = uint64_t { 2 } << 20; // samples: 8 MiB a channel
    if (touchAllPages && newLength >= shortestTouchedInParallel)
    {
        for (auto* channel : pointers)
            platform::touchPagesInParallel (channel, static_cast<size_t> (newLength), platform::helperThreadCount());
    }

    length = newLength;
    capacity = newLength;
}

void Track::clear()
{
    for (auto* channel : pointers)
        if (channel != nullptr)
            std::fill (channel, channel + length, 0.0f);
}

void Track::freeBuffers()
{
    // Released before anything new is allocated, so a reallocation never
    // holds two copies of the track.
    for (size_t c = 0; c < buffers.size(); ++c)
    {
        buffers[c].reset();
        pointers[c] = nullptr;
    }

    length = 0;
    capacity = 0;
}

//==============================================================================
void Track::setGainOffset (const float* decibels)
{
    gainOffset = decibels;
    refreshGainOffset();
}

void Track::refreshGainOffset()
{
    liveGainOffset.store (gainOffset != nullptr ? *gainOffset : 0.0f, std::memory_order_relaxed);
}

float Track::getPlaybackGain (bool live) const
{
    auto decibels = gain;

    if (live && gainOffset != nullptr)
        decibels += liveGainOffset.load (std::memory_order_relaxed);

    return playbackGainForDecibels (decibels);
}

void Track::readBlock (float* dst, int count, uint64_t channel, int64_t start, bool live) const
{
    if (dst == nullptr || count <= 0)
        return;

    vectorZero (dst, count);

    const auto* source = getChannel (channel);

    if (source == nullptr)
        return;

    // Only the part of [start, start + count) that lies inside the track is
    // read; the rest stays 0.
    const auto end = static_cast<int64_t> (length);
    const auto first = std::max<int64_t> (start, 0);
    const auto last = std::min<int64_t> (start + count, end);

    if (first >= last)
        return;

    vectorMultiplyByConstant (source + first, getPlaybackGain (live),
                              dst + (first - start), static_cast<int> (last - first));
}

float* Track::getChannel (uint64_t channel) noexcept
{
    return channel < pointers.size() ? pointers[static_cast<size_t> (channel)] : nullptr;
}

const float* Track::getChannel (uint64_t channel) const noexcept
{
    return channel < pointers.size() ? pointers[static_cast<size_t> (channel)] : nullptr;
}
