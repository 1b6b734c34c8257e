#include "ResampledSampleCache.h"

#include "model/catalogue/Sample.h"
#include "model/audio/Track.h"
#include "model/audio/VectorOperations.h"
#include "platform/audio/AudioFormats.h"

#include <cmath>
#include <limits>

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
// Float positions stop addressing every source sample past 2^24; longer
// sounds are sampled at positions worked out in double precision.
constexpr int longestFloatRamp = 1 << 24;

void resampleChannel (const float* source, int n, float slope, std::vector<float>& positions, float* out, int m)
{
    if (m <= longestFloatRamp)
    {
        positions.resize (static_cast<size_t> (m));
        vectorRamp (0.0f, slope, positions.data(), m);
        linearInterpolate (positions.data(), source, static_cast<uint64_t> (n), out, static_cast<uint64_t> (m));
    }
    else
    {
        linearInterpolateRamp (0.0, static_cast<double> (slope), source, static_cast<uint64_t> (n),
                               out, static_cast<uint64_t> (m));
    }
}
} // namespace

std::unique_ptr<ResampledSample> ResampledSampleCache::load (const Sample& sample, double songRate)
{
    if (sample.localPath.empty() || ! juce::File::isAbsolutePath (sample.localPath))
        return nullptr;

    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (juce::File (sample.localPath)));

    if (reader == nullptr)
        return nullptr;

    auto result = std::make_unique<ResampledSample>();

    constexpr auto largestRead = static_cast<int64_t> (std::numeric_limits<int>::max());
    const auto n = static_cast<int> (std::clamp<int64_t> (sample.lengthInSamples, 0, largestRead));
    const auto m = resampledLength (n, sample.sampleRate, songRate);

    if (m == 0)
        return result;

    std::vector<float> source[2];
    float* destinations[2];

    for (int c = 0; c < 2; ++c)
    {
        source[c].assign (static_cast<size_t> (n), 0.0f);
        destinations[c] = source[c].data();
    }

    // A failed read leaves what it could not read as zeros.
    reader->read (destinations, 2, 0, n);
    reader.reset();

    const auto slope = static_cast<float> (static_cast<double> (static_cast<float> (sample.sampleRate)) / songRate);
    const auto gain = decibelsToGain (sample.gain);
    std::vector<float> positions;

    for (int c = 0; c < 2; ++c)
    {
        auto& out = result->channels[c];
        out.resize (static_cast<size_t> (m));
        resampleChannel (source[c].data(), n, slope, positions, out.data(), m);
        vectorMultiplyByConstant (out.data(), gain, out.data(), m);
        std::vector<float>().swap (source[c]);
    }

    result->length = m;
    return result;
}

const ResampledSample* ResampledSampleCache::find (const Sample& sample, double songRate)
{
    Key key { sample.localPath, sample.lengthInSamples, sample.sampleRate, sample.gain, songRate };
    auto found = entries.find (key);

    if (found == entries.end())
    {
        auto data = load (sample, songRate);

        if (data == nullptr)
            return nullptr;

        found = entries.emplace (std::move (key), Entry { std::move (data), false }).first;
    }

    found->second.used = true;
    return found->second.data.get();
}

void ResampledSampleCache::beginRender()
{
    for (auto& entry : entries)
        entry.second.used = false;
}

void ResampledSampleCache::endRender()
{
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.used ? std::next (it) : entries.erase (it);
}
