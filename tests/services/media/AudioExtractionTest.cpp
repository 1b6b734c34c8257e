/*
 * Runs extractAudioToWav on generated media files and checks what it leaves on disk. Calls go
 * through extractionError, which turns a thrown error into text, so success and failure are both
 * plain string comparisons. The first test reads the result twice, as raw header bytes and then
 * through JUCE's WAV reader, to check both the layout and the sound itself. The other two tests
 * pass inputs and outputs that must be refused, then look at which files remain.
 */
#include "services/media/AudioExtraction.h"

#include "platform/files/UserFolders.h"
#include "support/MediaFixtures.h"
#include "support/NamedPipe.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{
// Needs offset + size to lie inside the block, as nothing here checks it, and size to be at most
// 4, since higher bytes would be shifted out of the result.
uint32_t readLittleEndian (const juce::MemoryBlock& bytes, size_t offset, int size)
{
    uint32_t value = 0;
    // Going from the last byte to the first puts the highest byte on top: 44 AC 00 00 becomes
    // 0x0000AC44, which is 44100. The cast to uint8_t keeps a byte such as AC from being
    // sign-extended over the rest.
    for (int i = size; --i >= 0;)
        value = (value << 8) | static_cast<uint8_t> (bytes[offset + static_cast<size_t> (i)]);
    return value;
}

// Has no bounds check either. The size counts bytes, including a trailing space as in "WAVEfmt ".
juce::String readTag (const juce::MemoryBlock& bytes, size_t offset, int size)
{
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + offset, size);
}

/** Extracts and returns the error text; empty when nothing was thrown. */
std::string extractionError (const juce::File& input, const juce::File& output)
{
    try
    {
        extractAudioToWav (input.getFullPathName().toRawUTF8(), output.getFullPathName().toRawUTF8());
    }
    catch (const std::runtime_error& error)
    {
        // Exceptions of other types are not caught here, so they fail the test instead of passing
        // as a message.
        return error.what();
    }
    return {};
}

float peakOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples());
}
} // namespace

TEST (AudioExtraction, WritesStereo44100WavWithTheSourcesLengthAndLevel)
{
    // Every fixture holds a 0.5 sine in each channel. Uncompressed sound
    // keeps its level exactly (mono is spread over both sides at -3 dB);
    // lossy codecs and their encoders' mixing only promise a sound of about
    // that size. Lossy codecs also pad the end: an MP3 in AVI decodes a
    // frame longer than it was made.
    struct Case
    {
        const char* name;
        testmedia::MediaSpec spec;
        float minPeak, maxPeak;
        double lengthTolerance;
    };

    // 0.5 times 0.7071 is about 0.354, so mono PCM has to peak between roughly 0.344 and 0.364 on
    // both sides.
    const auto monoPeak = 0.5f * std::sqrt (0.5f);
    const Case cases[] = {
        { "h264_aac_mono_48k.mp4", { "libx264", "aac", 48000, 1 }, 0.3f, 0.75f, 0.03 },
        { "mpeg4_aac_stereo_44k.mp4", { "mpeg4", "aac", 44100, 2 }, 0.3f, 0.75f, 0.03 },
        { "mpeg4_pcm_mono_44k.avi", { "mpeg4", "pcm_s16le", 44100, 1 }, monoPeak - 0.01f, monoPeak + 0.01f, 0.01 },
        { "mpeg4_pcm_stereo_48k.avi", { "mpeg4", "pcm_s16le", 48000, 2 }, 0.49f, 0.51f, 0.01 },
        { "h264_mp3_stereo_48k.avi", { "libx264", "libmp3lame", 48000, 2 }, 0.3f, 0.75f, 0.06 },
    };

    const auto folder = testmedia::makeScratchFolder();
    // One output path serves the whole table, so from the second case on the extraction has to
    // replace an existing file.
    const auto output = sourceAudioFile();
    ASSERT_EQ (output.getParentDirectory(), platform::privateTemporaryFolder());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = folder.getChildFile (c.name);
        ASSERT_TRUE (testmedia::makeMedia (input, c.spec));

        ASSERT_EQ (extractionError (input, output), "");

        juce::MemoryBlock bytes;
        ASSERT_TRUE (output.loadFileAsData (bytes));
        // The header reads below reach up to byte 43 unchecked, so a shorter file has to stop the
        // test here.
        ASSERT_GE (bytes.getSize(), 44u);

        const auto dataSize = readLittleEndian (bytes, 40, 4);
        EXPECT_EQ (readTag (bytes, 0, 4), "RIFF");
        // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8, plus the
        // sound.
        EXPECT_EQ (readLittleEndian (bytes, 4, 4), dataSize + 36);
        EXPECT_EQ (readTag (bytes, 8, 8), "WAVEfmt ");
        EXPECT_EQ (readLittleEndian (bytes, 16, 4), 16u);
        // Format tag 1 is uncompressed PCM.
        EXPECT_EQ (readLittleEndian (bytes, 20, 2), 1u);
        EXPECT_EQ (readLittleEndian (bytes, 22, 2), 2u);
        EXPECT_EQ (readLittleEndian (bytes, 24, 4), 44100u);
        // Bytes per second: 44100 frames of 2 channels with 2 bytes each.
        EXPECT_EQ (readLittleEndian (bytes, 28, 4), 176400u);
        EXPECT_EQ (readLittleEndian (bytes, 32, 2), 4u);
        EXPECT_EQ (readLittleEndian (bytes, 34, 2), 16u);
        EXPECT_EQ (readTag (bytes, 36, 4), "data");
        EXPECT_EQ (bytes.getSize(), dataSize + 44u);
        // A stereo frame takes 4 bytes, so a remainder would mean that the sound ends inside a
        // frame.
        EXPECT_EQ (dataSize % 4, 0u);

        // The decoder's and the resampler's last few samples are not written.
        const auto seconds = dataSize / 176400.0;
        // The table does not set a length, so the expected one is the default that MediaSpec gives
        // the fixture.
        EXPECT_NEAR (seconds, c.spec.seconds, c.lengthTolerance);

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> sound (2, static_cast<int> (reader->lengthInSamples));
        reader->read (&sound, 0, sound.getNumSamples(), 0, true, true);

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_GE (peakOf (sound, channel), c.minPeak);
            EXPECT_LE (peakOf (sound, channel), c.maxPeak);
        }

        // Left and right carry the same sound (lossy stereo coding may
        // tell them apart by a hair).
        sound.addFrom (0, 0, sound, 1, 0, sound.getNumSamples(), -1.0f);
        // Channel 0 now holds left minus right, so its peak is the largest difference between the
        // sides. This overwrites the left channel, which is why the level checks come first.
        EXPECT_LT (peakOf (sound, 0), 0.01f);
    }
}

TEST (AudioExtraction, FailuresReportAndLeaveNoOutputBehind)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto video = folder.getChildFile ("with_sound.mp4");
    // A sound input for the output cases below, so that their failure can come from the output
    // alone.
    ASSERT_TRUE (testmedia::makeMedia (video, { "libx264", "aac" }));

    const auto silentVideo = folder.getChildFile ("no_sound.mp4");
    ASSERT_TRUE (testmedia::makeMedia (silentVideo, { "libx264", {} }));

    const auto text = folder.getChildFile ("notes.mp4");
    ASSERT_TRUE (text.replaceWithText ("these are not moving pictures\n"));

    // More channels than the resampler can mix.
    const auto tooManyChannels = folder.getChildFile ("65_channels.wav");
    ASSERT_TRUE (testmedia::makeSineWav (tooManyChannels, 44100.0, 65, 4410));

    // A sound track in a format that no decoder reads.
    const auto unknownSound = folder.getChildFile ("unknown_codec.wav");
    ASSERT_TRUE (testmedia::makeWavWithFormatTag (unknownSound, 0x7777));

    const NamedPipe pipe (folder.getChildFile ("pipe.mp4"));
    ASSERT_TRUE (pipe.isValid());

    const auto earlierOutput = folder.getChildFile ("source.wav");

    struct Case
    {
        const char* name;
        juce::File input;
        juce::File output;
        const char* message;
    };

    const Case cases[] = {
        { "missing input", folder.getChildFile ("missing.mp4"), earlierOutput, "Failed to open input file." },
        { "text named .mp4", text, earlierOutput, "Failed to open input file." },
        { "named pipe named .mp4", pipe.getFile(), earlierOutput, "Failed to open input file." },
        { "device", juce::File ("/dev/zero"), earlierOutput, "Failed to open input file." },
        { "no sound track", silentVideo, earlierOutput, "No audio stream found." },
        { "a sound no decoder reads", unknownSound, earlierOutput, "No decoder for the audio stream." },
        { "65 channels", tooManyChannels, earlierOutput, "Failed to initialize resampler." },
        { "output folder missing", video, folder.getChildFile ("nowhere/source.wav"), "Failed to open output file." },
        { "output is a folder", video, folder, "Failed to open output file." },
        { "disk full", video, juce::File ("/dev/full"), "Failed to write output file." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The previous case should have removed this file, so it is written anew. Without it, the
        // check below could not tell a removed output from one that was never there.
        if (c.output == earlierOutput)
        {
            ASSERT_TRUE (earlierOutput.replaceWithText ("the sound of an earlier video"));
        }

        EXPECT_EQ (extractionError (c.input, c.output), c.message);

        // Leaves out the folder itself and /dev/full, which have to survive a failed extraction
        // and are checked after the loop.
        if (c.output.isAChildOf (folder))
        {
            EXPECT_FALSE (c.output.exists());
        }
    }

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (juce::File ("/dev/full").exists());
    // Opening a pipe for reading normally blocks until a writer appears, so it has to be refused
    // before it is opened.
    EXPECT_FALSE (pipe.wasOpenedForReading());
}

TEST (AudioExtraction, RefusesToWriteOverItsInput)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto music = folder.getChildFile ("music.wav");
    ASSERT_TRUE (testmedia::makeSineWav (music, 44100.0, 2, 44100));
    const auto size = music.getSize();

    const auto sameFileByAnotherName = folder.getChildFile ("link.wav");
    ASSERT_TRUE (music.createSymbolicLink (sameFileByAnotherName, true));

    // The link has a different path but leads to the same file, so comparing path strings would
    // not catch the second case.
    for (const auto& output : { music, sameFileByAnotherName })
    {
        SCOPED_TRACE (output.getFileName());
        EXPECT_EQ (extractionError (music, output), "Failed to open output file.");
        // Opening the output for writing would truncate the music, and the clean-up that removes a
        // failed output would delete it. An unchanged size rules out both.
        EXPECT_EQ (music.getSize(), size);
    }
}
