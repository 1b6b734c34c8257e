#include "platform/audio/StatedLength.h"

#include "platform/audio/AudioFormats.h"

#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
float sine (int, int64_t index)
{
    return 0.5f * std::sin (0.05f * static_cast<float> (index));
}

float silence (int, int64_t)
{
    return 0.0f;
}

/** Cuts the file to its first half, as a download broken off would leave it. */
bool truncateToHalf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) && file.replaceWithData (bytes.getData(), bytes.getSize() / 2);
}

struct Case
{
    const char* name;
    std::function<bool (const juce::File&)> make;
    bool fits;
    int64_t framesThere; // what the file really holds
};

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

class StatedLength : public ::testing::TestWithParam<Case>
{
};
} // namespace

// A 4096-frame stereo 16-bit WAV is 16 KiB of samples behind its header:
// about the 17 KB file that once claimed 2 GB.
INSTANTIATE_TEST_SUITE_P (
    Files, StatedLength,
    ::testing::Values (
        Case{ "honest WAV", [] (const juce::File& f)
              { return testsound::writeWav (f, 44100.0, 2, 4096, sine, 16); },
              true, 4096 },
        Case{ "WAV claiming 2 GB",
              [] (const juce::File& f)
              { return testsound::writeWav (f, 44100.0, 2, 4096, sine, 16) && testsound::patchWavDataLength (f, 0x7ffffffcu); },
              false, 4096 },
        Case{ "WAV claiming 4 GB",
              [] (const juce::File& f)
              { return testsound::writeWav (f, 44100.0, 2, 4096, sine, 16) && testsound::patchWavDataLength (f, 0xfffffffcu); },
              false, 4096 },
        Case{ "float WAV, mono", [] (const juce::File& f)
              { return testsound::writeWav (f, 48000.0, 1, 3000, sine, 32); },
              true, 3000 },
        // Half the bytes: 4096 frames, less the half of the header.
        Case{ "WAV cut off half way",
              [] (const juce::File& f)
              { return testsound::writeWav (f, 44100.0, 2, 8192, sine, 24) && truncateToHalf (f); },
              false, 4080 },
        Case{ "honest FLAC", [] (const juce::File& f)
              { return testsound::writeFlac (f, 44100.0, 2, 4096, sine); },
              true, 4096 },
        Case{ "FLAC claiming four billion frames",
              [] (const juce::File& f)
              { return testsound::writeFlac (f, 44100.0, 2, 4096, sine) && testsound::patchFlacTotalSamples (f, 0xffffffffu); },
              false, 4096 },
        // Within what FLAC's smallest frames could pack into these bytes:
        // only decoding tells that the frames are not there.
        Case{ "FLAC claiming half of what its bytes could pack",
              [] (const juce::File& f)
              {
                  return testsound::writeFlac (f, 44100.0, 2, 4096, sine) && testsound::patchFlacTotalSamples (f, static_cast<uint64_t> (f.getSize() / 12 * 65536 / 2));
              },
              false, 4096 },
        Case{ "FLAC of a minute of silence, packed tight",
              [] (const juce::File& f)
              { return testsound::writeFlac (f, 44100.0, 2, 44100 * 60, silence); },
              true, 44100 * 60 },
        Case{ "FLAC of unknown length", [] (const juce::File& f)
              { return testsound::writeFlac (f, 22050.0, 1, 5000, sine) && testsound::patchFlacTotalSamples (f, 0); },
              true, 5000 }));

TEST_P (StatedLength, TheClaimIsHeldAgainstTheBytesThere)
{
    const auto& c = GetParam();
    const auto extension = juce::String (c.name).contains ("FLAC") ? ".flac" : ".wav";
    const auto file = testsound::scratchFile (juce::String ("sound") + extension);
    ASSERT_TRUE (c.make (file));

    const std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (reader, nullptr);

    EXPECT_EQ (platform::statedLengthFits (*reader, file), c.fits) << "stated " << reader->lengthInSamples;

    // What a reader of the file may be asked for stays within its bytes,
    // and never cuts an honest file short.
    const auto bounded = platform::boundedLength (*reader, file);
    EXPECT_LE (bounded, reader->lengthInSamples);
    EXPECT_LE (bounded, platform::mostFramesIn (*reader, file.getSize()));
    EXPECT_GE (bounded, c.framesThere);

    if (c.fits)
    {
        EXPECT_EQ (bounded, reader->lengthInSamples);
    }
    else if (! juce::String (c.name).contains ("FLAC"))
    {
        // PCM bytes bound the length to the frames there and the header's
        // few bytes taken as samples.
        EXPECT_LE (bounded, c.framesThere + 64);
    }
}

TEST (StatedLengthBounds, TheMostFramesGrowWithTheBytesAndNeverOverflow)
{
    const auto file = testsound::scratchFile ("tone.flac");
    ASSERT_TRUE (testsound::writeFlac (file, 44100.0, 2, 1000, sine));
    const std::unique_ptr<juce::AudioFormatReader> flac (getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (flac, nullptr);

    const auto wavFile = testsound::scratchFile ("tone.wav");
    ASSERT_TRUE (testsound::writeWav (wavFile, 44100.0, 2, 1000, sine, 24));
    const std::unique_ptr<juce::AudioFormatReader> wav (getAudioFormatManager().createReaderFor (wavFile));
    ASSERT_NE (wav, nullptr);

    const struct
    {
        const juce::AudioFormatReader* reader;
        int64_t bytes;
        int64_t most;
    } cases[] = {
        { wav.get(), 0, 0 },
        { wav.get(), -5, 0 },
        { wav.get(), 6, 1 }, // 3 bytes a sample, 2 channels
        { wav.get(), 6000, 1000 },
        { flac.get(), 12, 65536 }, // a stereo frame takes 12 bytes or more, for 65536 frames at most
        { flac.get(), 11, 0 },
        { flac.get(), 1200, 6553600 },
        { flac.get(), std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.reader->getFormatName()) + " " + juce::String (c.bytes));
        EXPECT_EQ (platform::mostFramesIn (*c.reader, c.bytes), c.most);
    }
}
