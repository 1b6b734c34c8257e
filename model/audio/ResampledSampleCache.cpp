#include "ResampledSampleCache.h"

#include "model/catalogue/Sample.h"
#include "model/audio/Track.h"
#include "model/audio/VectorOperations.h"
#include "platform/audio/AudioFormats.h"
#include "platform/memory/MemoryAdvice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

int resampledLength (int64_t n, double fileRate, double songRate)
{
    if (n <= 0 || ! (fileRate > 0.0) || ! (songRate > 0.0) || ! std::isfinite (fileRate) || ! std::isfinite (songRate))
        return 0;

    const auto m = std::floor (static_cast<double> (n) * (songRate / fileRate));
    constexpr auto largest = static_cast<double> (std::numeric_limits<int>::max());
    return m >= largest ? std::numeric_limits<int>::max() : static_cast<int> (m);
}

//==============================================================================
void ResampledSample::allocate (int count)
{
    const auto values = 2 * static_cast<size_t> (std::max (count, 0));
    storage.reset (values > 0 ? static_cast<float*> (std::malloc (values * sizeof (float))) : nullptr);

    if (values > 0 && storage == nullptr)
        throw std::bad_alloc();

    platform::adviseHugePages (storage.get(), values * sizeof (float));
    channels[0] = storage.get();
    channels[1] = values > 0 ? storage.get() + count : nullptr;
    length = std::max (count, 0);
}

namespace
{
// Float positions stop addressing every source sample past 2^24; longer
// sounds are sampled at positions worked out in double precision.
constexpr int longestFloatRamp = 1 << 24;

template <typename Type>
uint64_t bitsOf (Type value)
{
    static_assert (sizeof (Type) <= sizeof (uint64_t));
    uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof (Type));
    return bits;
}

/** Reads the first n frames into two channels; a channel the file lacks is
    zero, and so is whatever a failed read could not fill. */
void readSource (juce::AudioFormatReader& reader, float* const* destinations, int n)
{
    if (reader.read (destinations, 2, 0, n))
        return;

    for (int c = 0; c < 2; ++c)
        std::fill (destinations[c], destinations[c] + n, 0.0f);

    reader.read (destinations, 2, 0, n);
}

/** Linear interpolation at the whole positions 0 ... n - 1, in place, times
    the gain: each sample plus 0 times the next one (so a neighbour that is
    not finite spoils it, as in any interpolation), the last one as it is. */
void interpolateAtWholePositions (float* data, int n, float gain)
{
    for (int k = 0; k + 1 < n; ++k)
    {
        const auto value = static_cast<float> (static_cast<double> (data[k]) + static_cast<double> (0.0f * data[k + 1]));
        data[k] = value * gain;
    }

    data[n - 1] *= gain;
}

/** out[i] = the source interpolated at i * slope, times the gain, for i < m;
    the positions in single precision, each as a ramp from 0 would give it. */
void resampleChannel (const float* source, int n, float slope, float gain, float* out, int m)
{
    if (m > longestFloatRamp)
    {
        linearInterpolateRamp (0.0, static_cast<double> (slope), source, static_cast<uint64_t> (n), out, static_cast<uint64_t> (m));
        vectorMultiplyByConstant (out, gain, out, m);
        return;
    }

    constexpr int chunk = 4096;
    float positions[chunk];

    for (int done = 0; done < m; done += chunk)
    {
        const auto count = std::min (chunk, m - done);

        for (int i = 0; i < count; ++i)
            positions[i] = 0.0f + slope * static_cast<float> (done + i);

        linearInterpolate (positions, source, static_cast<uint64_t> (n), out + done, static_cast<uint64_t> (count));
        vectorMultiplyByConstant (out + done, gain, out + done, count);
    }
}

struct FreeFloats
{
    void operator() (float* data) const noexcept   { std::free (data); }
};
} // namespace

std::shared_ptr<ResampledSample> ResampledSampleCache::load (const Sample& sample, double songRate)
{
    if (sample.localPath.empty() || ! juce::File::isAbsolutePath (sample.localPath))
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (juce::File (sample.localPath)));

    if (reader == nullptr)
        return nullptr;

    auto result = std::make_shared<ResampledSample>();

    constexpr auto largestRead = static_cast<int64_t> (std::numeric_limits<int>::max());
    const auto n = static_cast<int> (std::clamp<int64_t> (sample.lengthInSamples, 0, largestRead));
    const auto m = resampledLength (n, sample.sampleRate, songRate);

    if (m == 0)
        return result;

    result->allocate (m);
    const auto slope = static_cast<float> (static_cast<double> (static_cast<float> (sample.sampleRate)) / songRate);
    const auto gain = decibelsToGain (sample.gain);

    // At the song's own rate the file is read straight into the result.
    if (m == n && slope == 1.0f)
    {
        readSource (*reader, result->channels, n);

        for (auto* channel : result->channels)
            interpolateAtWholePositions (channel, n, gain);

        return result;
    }

    std::unique_ptr<float, FreeFloats> source (static_cast<float*> (std::malloc (2 * static_cast<size_t> (n) * sizeof (float))));

    if (source == nullptr)
        throw std::bad_alloc();

    float* const sourceChannels[] = { source.get(), source.get() + n };
    readSource (*reader, sourceChannels, n);
    reader.reset();

    for (int c = 0; c < 2; ++c)
        resampleChannel (sourceChannels[c], n, slope, gain, result->channels[c], m);

    return result;
}

//==============================================================================
ResampledSampleCache::ResampledSampleCache (size_t budgetInBytes)
    : budget (budgetInBytes)
{
}

ResampledSampleCache::Key ResampledSampleCache::keyFor (const Sample& sample, double songRate)
{
    Key key;
    key.path = sample.localPath;

    if (juce::File::isAbsolutePath (sample.localPath))
        key.file = platform::fileIdentity (juce::File (sample.localPath));

    key.lengthInSamples = sample.lengthInSamples;
    key.fileRateBits = bitsOf (sample.sampleRate);
    key.gainBits = static_cast<uint32_t> (bitsOf (sample.gain));
    key.songRateBits = bitsOf (songRate);
    return key;
}

ResampledSampleCache::Data ResampledSampleCache::find (const Sample& sample, double songRate, const Key& key)
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (auto data = reviveLocked (key))
            return data;
    }

    // Read without the lock: other songs and threads go on meanwhile.
    Data loaded = load (sample, songRate);

    if (loaded == nullptr)
        return nullptr;

    const std::lock_guard<std::mutex> guard (lock);

    // Someone else may have read it meanwhile: keep one copy.
    if (auto data = reviveLocked (key))
        return data;

    forgetUnusedLocked();
    const auto entry = entries.emplace (key, Entry {}).first;
    entry->second.data = loaded;
    holdLocked (entry, loaded);
    trimLocked();
    return loaded;
}

ResampledSampleCache::Data ResampledSampleCache::reviveLocked (const Key& key)
{
    const auto entry = entries.find (key);

    if (entry == entries.end())
        return nullptr;

    auto data = entry->second.data.lock();

    if (data == nullptr)
    {
        // Not held (held data is alive): nothing to unlink.
        entries.erase (entry);
        return nullptr;
    }

    holdLocked (entry, data);
    trimLocked();
    return data;
}

void ResampledSampleCache::holdLocked (Entries::iterator entry, const Data& data)
{
    auto& record = entry->second;

    if (record.held != nullptr)
    {
        useOrder.splice (useOrder.end(), useOrder, record.use);
        return;
    }

    record.held = data;
    record.use = useOrder.insert (useOrder.end(), entry);
    heldBytes += data->getNumBytes();
}

void ResampledSampleCache::trimLocked()
{
    while (heldBytes > budget && ! useOrder.empty())
    {
        const auto entry = useOrder.front();
        useOrder.pop_front();
        heldBytes -= entry->second.held->getNumBytes();
        entry->second.held.reset();

        if (entry->second.data.expired())
            entries.erase (entry);
    }
}

void ResampledSampleCache::forgetUnusedLocked()
{
    for (auto entry = entries.begin(); entry != entries.end();)
        entry = entry->second.held == nullptr && entry->second.data.expired() ? entries.erase (entry) : std::next (entry);
}

void ResampledSampleCache::clear()
{
    const std::lock_guard<std::mutex> guard (lock);
    useOrder.clear();
    entries.clear();
    heldBytes = 0;
}

void ResampledSampleCache::setBudget (size_t budgetInBytes)
{
    const std::lock_guard<std::mutex> guard (lock);
    budget = budgetInBytes;
    trimLocked();
}

size_t ResampledSampleCache::getBudget() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return budget;
}

size_t ResampledSampleCache::getNumBytes() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return heldBytes;
}

size_t ResampledSampleCache::size() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return useOrder.size();
}
