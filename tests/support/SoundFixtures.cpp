/*
 * Builds sound files from a value function, then alters finished files for tests that need odd
 * headers or swapped content. Both write functions go through writeSound, which feeds a JUCE
 * writer block by block. The patch functions load the whole file, change a few header bytes and
 * replace the file, leaving the audio bytes alone; silenceKeepingIdentity instead overwrites audio
 * in place. Patching comes after writing, as each patch looks for a header that is already there.
 */
#include "SoundFixtures.h"

#include "platform/audio/AudioFormats.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace testsound
{
namespace
{
/** Writes frames of value into file through format, as the named kind of file. */
bool writeSound (juce::AudioFormat& format, const char* kind, const juce::File& file, double sampleRate, int channels,
                 int64_t frames, const SampleValue& value, int bitsPerSample)
{
    // JUCE's file stream appends to an existing file, so an old one would otherwise keep its bytes
    // in front of the new sound.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());

    if (stream == nullptr)
    {
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
        return false;
    }

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (channels), bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        ADD_FAILURE() << "no " << kind << " writer for " << channels << " channels at " << sampleRate << " Hz";
        return false;
    }

    // The writer owns the stream once it exists. Releasing it before the null check would leak the
    // stream when no writer could be made.
    stream.release();

    constexpr int blockSize = 1 << 16;
    juce::AudioBuffer<float> block (channels, blockSize);

    // 70000 frames go out as blocks of 65536 and 4464; zero frames skip the loop. The value
    // function receives the index within the whole file, not within the block.
    for (int64_t start = 0; start < frames; start += blockSize)
    {
        const auto count = static_cast<int> (std::min<int64_t> (blockSize, frames - start));

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < count; ++i)
                block.setSample (c, i, value (c, start + i));

        if (! writer->writeFromAudioSampleBuffer (block, 0, count))
        {
            ADD_FAILURE() << "writing " << file.getFullPathName() << " failed";
            return false;
        }
    }

    // Destroying the writer on return completes the header and closes the file, so callers can
    // patch or read it straight away.
    return true;
}
} // namespace

bool writeWav (const juce::File& file, double sampleRate, int channels, int64_t frames,
               const SampleValue& value, int bitsPerSample)
{
    juce::WavAudioFormat format;
    return writeSound (format, "WAV", file, sampleRate, channels, frames, value, bitsPerSample);
}

bool patchWavFormat (const juce::File& file, uint16_t channels, uint32_t sampleRate)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    auto* data = static_cast<char*> (bytes.getData());
    const auto size = static_cast<int> (bytes.getSize());

    // The search starts behind the 12-byte RIFF header, and the bound keeps the last byte written,
    // i + 15, inside the file.
    for (int i = 12; i + 16 <= size; ++i)
    {
        if (std::memcmp (data + i, "fmt ", 4) == 0)
        {
            const auto writeLittle = [data] (int at, uint32_t value, int count)
            {
                for (int k = 0; k < count; ++k)
                    data[at + k] = static_cast<char> ((value >> (8 * k)) & 0xff);
            };

            // The chunk's id and size take 8 bytes and the format tag 2, which puts the channel
            // count at 10 and the rate at 12. The byte rate and block alignment behind them keep
            // their old values.
            writeLittle (i + 10, channels, 2);
            writeLittle (i + 12, sampleRate, 4);
            return file.replaceWithData (bytes.getData(), bytes.getSize());
        }
    }

    return false;
}

namespace
{
// Lowest byte first: 44100 (0xAC44) becomes 44 AC 00 00.
void writeLittleEndian (char* at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<char> ((value >> (8 * k)) & 0xff);
}
} // namespace

bool patchWavDataLength (const juce::File& file, uint32_t dataBytes)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12)
        return false;

    auto* data = static_cast<char*> (bytes.getData());
    const auto size = bytes.getSize();

    // Chunks follow "RIFF" <size> "WAVE", each as <id> <size> <bytes, even>.
    for (size_t at = 12; at + 8 <= size;)
    {
        uint32_t length = 0;

        // Reads the little-endian size from its highest byte down; the unsigned cast keeps bytes
        // above 0x7f from being sign-extended.
        for (int k = 3; k >= 0; --k)
            length = (length << 8) | static_cast<uint8_t> (data[at + 4 + static_cast<size_t> (k)]);

        if (std::memcmp (data + at, "data", 4) == 0)
        {
            writeLittleEndian (data + at + 4, dataBytes);
            // The RIFF size leaves out its own first 8 bytes, which cancel the data chunk's 8-byte
            // header: a chunk at 36 claiming 1000 bytes gives 1036. The sum is made in 64 bits and
            // capped, so a huge claim cannot wrap to a small size.
            writeLittleEndian (data + 4, static_cast<uint32_t> (std::min<uint64_t> (0xffffffffu, uint64_t { dataBytes } + at)));
            return file.replaceWithData (bytes.getData(), bytes.getSize());
        }

        at += 8 + length + (length & 1);
    }

    return false;
}

// Samples are stored as 16-bit integers, so values come back rounded, unlike those of a 32-bit
// float WAV.
bool writeFlac (const juce::File& file, double sampleRate, int channels, int64_t frames, const SampleValue& value)
{
    juce::FlacAudioFormat format;
    return writeSound (format, "FLAC", file, sampleRate, channels, frames, value, 16);
}

bool patchFlacTotalSamples (const juce::File& file, uint64_t totalSamples)
{
    juce::MemoryBlock bytes;

    // "fLaC", the stream information's 4-byte block header, then 10 bytes of
    // block and frame sizes; the next 8 bytes end in the 36-bit total.
    constexpr size_t fieldStart = 4 + 4 + 10;

    if (! file.loadFileAsData (bytes) || bytes.getSize() < fieldStart + 8
        || std::memcmp (bytes.getData(), "fLaC", 4) != 0)
        return false;

    auto* data = static_cast<uint8_t*> (bytes.getData()) + fieldStart;
    // The eight bytes are big-endian. Their upper 28 bits hold the sample rate, channel count and
    // bit depth, which must survive the change.
    uint64_t packed = 0;

    for (int k = 0; k < 8; ++k)
        packed = (packed << 8) | data[k];

    constexpr uint64_t totalMask = (uint64_t { 1 } << 36) - 1;
    // Bits of totalSamples above the 36th are dropped, so 2^36 is stored as 0.
    packed = (packed & ~totalMask) | (totalSamples & totalMask);

    for (int k = 7; k >= 0; --k)
    {
        data[k] = static_cast<uint8_t> (packed & 0xff);
        packed >>= 8;
    }

    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool silenceKeepingIdentity (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    struct stat before {};

    if (::stat (path.c_str(), &before) != 0 || before.st_size < 2)
        return false;

    {
        // Opening for both reading and writing keeps the file's length and inode; output alone
        // would truncate it. The enclosing block closes the stream before the times are restored,
        // as a later write would move the modification time again.
        std::fstream stream (path, std::ios::in | std::ios::out | std::ios::binary);
        // An odd size puts the extra byte in the zeroed part: 5 bytes keep 2 and lose 3.
        const auto half = static_cast<std::streamoff> (before.st_size / 2);
        const std::vector<char> zeros (static_cast<size_t> (before.st_size - half), 0);
        stream.seekp (half);
        stream.write (zeros.data(), static_cast<std::streamsize> (zeros.size()));

        if (! stream.good())
            return false;
    }

    // utimensat expects the access time first, then the modification time.
    const struct timespec times[] = { before.st_atim, before.st_mtim };
    return ::utimensat (AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::unique_ptr<Sample> sampleForFile (const juce::File& file, SampleType type, float gain)
{
    auto sample = std::make_unique<Sample> (file.getFileName().toStdString());
    sample->localPath = file.getFullPathName().toStdString();
    sample->sampleType = type;
    sample->gain = gain;

    // A file no format can read still yields a record, with length and rate left as the
    // constructor set them.
    if (std::unique_ptr<juce::AudioFormatReader> reader { getAudioFormatManager().createReaderFor (file) })
    {
        sample->lengthInSamples = reader->lengthInSamples;
        sample->sampleRate = reader->sampleRate;
    }

    return sample;
}

// Each call makes a new folder, so equal names do not collide. The file itself is not created.
juce::File scratchFile (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("sounds", {}, false);
    folder.createDirectory();
    return folder.getChildFile (name);
}
} // namespace testsound
