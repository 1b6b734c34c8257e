// The timeline's waveform reduction on the message thread: a new five-minute
// track (copy, absolute values, one maximum per bar) and a resize of the
// timeline over a stored track, at the width of the timeline in a 1280-px
// window.

#include "ui/editor/SampleWaveform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr size_t fiveMinutes = 5 * 60 * 44100;

std::vector<float> track()
{
    std::vector<float> samples (fiveMinutes);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) std::sin ((double) i * 0.013) * 0.8f;

    return samples;
}

void BM_WaveformNewTrack (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto samples = track();
    SampleWaveform waveform;
    waveform.setSize (1222, 84);

    for (auto _ : state)
    {
        waveform.setSamples (samples.data(), samples.size());
        benchmark::DoNotOptimize (waveform.getPoints());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) samples.size());
}

void BM_WaveformResize (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto samples = track();
    SampleWaveform waveform;
    waveform.setSize (1222, 84);
    waveform.setSamples (samples.data(), samples.size());
    auto width = 1222;

    for (auto _ : state)
    {
        width = width == 1222 ? 1215 : 1222;
        waveform.setSize (width, 84);
        benchmark::DoNotOptimize (waveform.getPoints());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) samples.size());
}
} // namespace

BENCHMARK (BM_WaveformNewTrack)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WaveformResize)->Unit (benchmark::kMillisecond);
