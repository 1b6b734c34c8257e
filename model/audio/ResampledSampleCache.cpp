#include "ResampledSampleCache.h"

#include "model/catalogue/Sample.h"
#include "model/audio/Track.h"
#include "model/audio/BlockOperations.h"
#include "model/audio/VectorOperations.h"
#include "platform/audio/AudioFormats.h"
#include "platform/audio/StatedLength.h"
#include "platform/memory/MemoryAdvice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

int resampledLength (int64_t n, double fileRate, double songRate)
{
    if (n <= 0 || ! (fileRate > 0.0) || ! (songRate > 0.0) || ! std::isfinite (fileRate) || ! std::isfinite (songRate))
        return 0;

    const auto m = std::floor (static_cast<double> (n) * (songRate / fileRate));
    constexpr auto largest = static_cast<double> (std::numeric_limits<int>::max());
    return m >= largest ? std::numeric_limits<int>::max() : static_cast<int> (m);
}

namespace
{
template <typename Type>
uint64_t bitsOf (Type value)
{
    static_assert (sizeof (Type) <= sizeof (uint64_t));
    uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof (Type));
    return bits;
}
} // namespace

//==============================================================================
void ResampledSample::allocate (int count, size_t channelsToStore, const std::shared_ptr<SampleMemory>& memory)
{
    const auto perChannel = static_cast<size_t> (std::max (count, 0));
    const auto stored = perChannel > 0 ? std::clamp<size_t> (channelsToStore, 1, 2) : 0;
    storage = SampleBlock::take (memory, stored * perChannel);
    channels[0] = storage.get();
    channels[1] = stored == 2 ? storage.get() + perChannel : nullptr;
    length = static_cast<int> (perChannel);
    storedChannels = stored;
}

void ResampledSample::dropSecondChannel() noexcept
{
    // The block keeps its size: this is rare (a second channel whose
    // values all came out +0 from a source that was not all +0).
    if (storedChannels == 2)
    {
        storedChannels = 1;
        channels[1] = nullptr;
    }
}

namespace
{
// Float positions stop addressing every source sample past 2^24; longer
// sounds are sampled at positions worked out in double precision.
constexpr int longestFloatRamp = 1 << 24;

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

/** Linear interpolation at the whole positions 0 ... n - 1, times the gain:
    each sample plus 0 times the next one (so a neighbour that is not finite
    spoils it, as in any interpolation), the last one as it is. */
void interpolateAtWholePositions (const float* source, int n, float gain, float* out)
{
    for (int k = 0; k + 1 < n; ++k)
    {
        const auto value = static_cast<float> (static_cast<double> (source[k]) + static_cast<double> (0.0f * source[k + 1]));
        out[k] = value * gain;
    }

    out[n - 1] = source[n - 1] * gain;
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

    // The positions only grow: those before the last source sample are
    // interpolated, the rest take that sample, as linearInterpolate does.
    const auto last = static_cast<float> (static_cast<uint64_t> (n) - 1);
    int inside = 0;

    for (int step = 1 << 30; step > 0; step >>= 1)
        if (inside + step <= m && 0.0f + slope * static_cast<float> (inside + step - 1) < last)
            inside += step;

    interpolateInside (source, slope, 0, inside, gain, out);
    std::fill (out + inside, out + m, source[n - 1] * gain);
}

bool isAllPositiveZero (const float* data, int n)
{
    return std::all_of (data, data + n, [] (float x) { return bitsOf (x) == 0; });
}
} // namespace

std::shared_ptr<ResampledSample> ResampledSampleCache::load (const Sample& sample, double songRate,
                                                             const std::shared_ptr<SampleMemory>& memory)
{
    if (sample.localPath.empty() || ! juce::File::isAbsolutePath (sample.localPath))
        return nullptr;

    const juce::File file (sample.localPath);
    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));

    if (reader == nullptr)
        return nullptr;

    auto result = std::make_shared<ResampledSample>();

    // A record may run past its file's end (the rest plays as silence), but
    // a header that claims more than the file's bytes can hold is held to
    // the bytes, and no record is taken beyond four times the file's frames.
    constexpr auto largestRead = static_cast<int64_t> (std::numeric_limits<int>::max());
    const auto fileFrames = platform::boundedLength (*reader, file);
    const auto headerFits = reader->lengthInSamples <= fileFrames;
    const auto recorded = std::min (sample.lengthInSamples, headerFits ? 4 * fileFrames : fileFrames);
    const auto n = static_cast<int> (std::clamp<int64_t> (recorded, 0, largestRead));
    const auto m = resampledLength (n, sample.sampleRate, songRate);

    if (m == 0)
        return result;

    const auto slope = static_cast<float> (static_cast<double> (static_cast<float> (sample.sampleRate)) / songRate);
    const auto gain = decibelsToGain (sample.gain);

    // The file is read into a block that goes back to the memory at once,
    // for the next file.
    auto source = SampleBlock::take (memory, 2 * static_cast<size_t> (n));
    float* const sourceChannels[] = { source.get(), source.get() + n };
    readSource (*reader, sourceChannels, n);
    reader.reset();

    // A second channel that holds the first one's values is worked out once;
    // one of nothing but +0 (a mono file) comes out +0 everywhere at any
    // finite gain, and is not kept.
    const auto same = std::memcmp (sourceChannels[0], sourceChannels[1], static_cast<size_t> (n) * sizeof (float)) == 0;
    const auto silent = ! same && bitsOf (0.0f * gain) == 0 && isAllPositiveZero (sourceChannels[1], n);
    const auto stored = same || silent ? 1 : 2;
    result->allocate (m, static_cast<size_t> (stored), memory);

    for (int c = 0; c < stored; ++c)
    {
        if (m == n && slope == 1.0f)
            interpolateAtWholePositions (sourceChannels[c], n, gain, result->channels[c]);
        else
            resampleChannel (sourceChannels[c], n, slope, gain, result->channels[c], m);
    }

    if (same)
        result->channels[1] = result->channels[0];
    else if (stored == 2 && isAllPositiveZero (result->channels[1], m))
        result->dropSecondChannel();

    return result;
}

//==============================================================================
ResampledSampleCache::ResampledSampleCache (size_t budgetInBytes)
    : memory (std::make_shared<SampleMemory> (budgetInBytes))
    , budget (budgetInBytes)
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
    Data loaded = load (sample, songRate, memory);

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

std::vector<ResampledSampleCache::Data> ResampledSampleCache::findAll (const std::vector<const Sample*>& samples,
                                                                        double songRate, int threads)
{
    std::vector<Key> keys;
    keys.reserve (samples.size());

    for (const auto* sample : samples)
        keys.push_back (keyFor (*sample, songRate));

    std::vector<Data> found (samples.size());
    std::vector<size_t> missing;
    {
        const std::lock_guard<std::mutex> guard (lock);

        for (size_t i = 0; i < samples.size(); ++i)
            if ((found[i] = reviveLocked (keys[i])) == nullptr)
                missing.push_back (i);
    }

    std::atomic<size_t> next { 0 };
    const auto readMissing = [&]
    {
        for (auto i = next.fetch_add (1); i < missing.size(); i = next.fetch_add (1))
            found[missing[i]] = find (*samples[missing[i]], songRate, keys[missing[i]]);
    };

    std::vector<std::thread> helpers;
    const auto helpersWanted = std::min (missing.size() / 2, static_cast<size_t> (std::max (1, threads) - 1));

    for (size_t i = 0; i < helpersWanted; ++i)
    {
        try
        {
            helpers.emplace_back (readMissing);
        }
        catch (const std::system_error&)
        {
            break; // no more threads: the rest is read here
        }
    }

    readMissing();

    for (auto& helper : helpers)
        helper.join();

    return found;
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
    memory->setLimit (budgetInBytes);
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
