#pragma once

#include "model/audio/AudioKernel.h"
#include "model/catalogue/Sample.h"
#include "model/audio/Song.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

/**
    Small sound files and records for the renderer and kernel tests: WAV files
    written by JUCE's writer with chosen sample values (32-bit float files keep
    every value exactly), Sample records for them as the asset validation
    fills them in, and delegates that record the reports they get.
    Message thread (the test's thread).
*/
namespace testsound
{
/** The renderer and kernel tests' rate, low so that their songs are short,
    and the length of a beat at 120 bpm there, in samples. */
constexpr double testRate = 8000.0;
constexpr int beat = 4000;

/** value (channel, index) for every sample of the file. */
using SampleValue = std::function<float (int channel, int64_t index)>;

/** Writes a WAV file; false (with a test failure) when it cannot. */
bool writeWav (const juce::File& file, double sampleRate, int channels, int64_t frames,
               const SampleValue& value, int bitsPerSample = 32);

/** Rewrites the channel count and sample rate in a WAV file's "fmt " chunk,
    as a damaged or hostile file could hold them. */
bool patchWavFormat (const juce::File& file, uint16_t channels, uint32_t sampleRate);

/** Rewrites the byte count of a WAV file's "data" chunk (and the RIFF size
    to match), as a file whose header claims far more samples than it holds. */
bool patchWavDataLength (const juce::File& file, uint32_t dataBytes);

/** Writes a FLAC file (16 bits) with JUCE's writer. */
bool writeFlac (const juce::File& file, double sampleRate, int channels, int64_t frames, const SampleValue& value);

/** Rewrites the total-samples field of a FLAC file's stream information
    (36 bits; 0 means "unknown"). */
bool patchFlacTotalSamples (const juce::File& file, uint64_t totalSamples);

/** Overwrites the second half of a file with zeros in place, then gives it
    back its modification time: the same file (device, inode, size, time) to
    anyone who only looks at its directory entry, with other content. */
bool silenceKeepingIdentity (const juce::File& file);

/** A Sample record of the file with its real length and rate, the given type
    and gain (dB); loop points are set by the caller. */
std::unique_ptr<Sample> sampleForFile (const juce::File& file, SampleType type, float gain = 0.0f);

/** A file in a fresh folder of the test's temporary folder. */
juce::File scratchFile (const juce::String& name);

/** The reports (track, history event) a delegate got, in order. */
using Reports = std::vector<std::pair<int, int>>;

struct RecordingSongDelegate final : public SongDelegate
{
    void trackChanged (int trackIndex, int historyEvent) override   { reports.emplace_back (trackIndex, historyEvent); }
    Reports reports;
};

struct RecordingKernelDelegate final : public AudioKernelDelegate
{
    void trackChanged (int trackIndex, int historyEvent) override   { reports.emplace_back (trackIndex, historyEvent); }
    Reports reports;
};
} // namespace testsound
