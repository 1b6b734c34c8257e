#include "StatedLength.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
constexpr int64_t largest = std::numeric_limits<int64_t>::max();

/** count * perUnit, or the largest int64 where that would not fit. */
int64_t saturatedProduct (int64_t count, int64_t perUnit)
{
    if (count <= 0 || perUnit <= 0)
        return 0;

    return count > largest / perUnit ? largest : count * perUnit;
}

bool isFormat (const juce::AudioFormatReader& reader, const char* name)
{
    return reader.getFormatName() == name;
}

bool isPcm (const juce::AudioFormatReader& reader)
{
    return isFormat (reader, "WAV file") || isFormat (reader, "AIFF file");
}

bool isFlac (const juce::AudioFormatReader& reader)
{
    return isFormat (reader, "FLAC file");
}

int64_t channelsOf (const juce::AudioFormatReader& reader)
{
    return std::max<int64_t> (1, static_cast<int64_t> (reader.numChannels));
}

/** A FLAC block holds at most 65536 frames; a frame needs at least its
    6-byte header, the 2 bytes that spell such a block size, one byte per
    channel for its smallest sub-frame and a 2-byte check. */
constexpr int64_t largestFlacBlock = 65536;

int64_t smallestFlacFrameBytes (int64_t channels)
{
    return 6 + 2 + channels + 2;
}

/** A stated length above this many times the file's bytes, counted as the
    16-bit samples it would be uncompressed, is far beyond what FLAC does with
    music: such a file is decoded to see whether its frames are there. */
constexpr int64_t usualFlacRatio = 16;

//==============================================================================
struct FlacDecoderDeleter
{
    void operator() (FLAC__StreamDecoder* decoder) const noexcept { FLAC__stream_decoder_delete (decoder); }
};

struct FrameCount
{
    uint64_t frames = 0;
    uint64_t wanted = 0;
};

FLAC__StreamDecoderWriteStatus countFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const[], void* user)
{
    auto& count = *static_cast<FrameCount*> (user);
    count.frames += frame->header.blocksize;

    // Enough is there: the rest of the file need not be decoded.
    return count.frames >= count.wanted ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT
                                        : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignoreDecodeError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
}

/** The frames of the FLAC file's stream, counted until wanted is reached
    (then wanted or a little more). */
uint64_t flacFramesPresent (const juce::File& file, uint64_t wanted)
{
    const std::unique_ptr<FLAC__StreamDecoder, FlacDecoderDeleter> decoder (FLAC__stream_decoder_new());

    if (decoder == nullptr)
        return 0;

    FrameCount count;
    count.wanted = wanted;

    if (FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), countFrames, nullptr,
                                        ignoreDecodeError, &count) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return 0;

    while (count.frames < wanted)
    {
        if (! FLAC__stream_decoder_process_single (decoder.get()))
            break;

        const auto state = FLAC__stream_decoder_get_state (decoder.get());

        if (state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
            break;
    }

    FLAC__stream_decoder_finish (decoder.get());
    return count.frames;
}
} // namespace

namespace platform
{
int64_t mostFramesIn (const juce::AudioFormatReader& reader, int64_t fileBytes)
{
    if (fileBytes <= 0)
        return 0;

    const auto channels = channelsOf (reader);

    if (isPcm (reader))
    {
        const auto bytesPerFrame = std::max<int64_t> (1, channels * static_cast<int64_t> (reader.bitsPerSample) / 8);
        return fileBytes / bytesPerFrame;
    }

    if (isFlac (reader))
        return saturatedProduct (fileBytes / smallestFlacFrameBytes (channels), largestFlacBlock);

    // Vorbis packets of a byte or more add at most 4096 frames; MPEG audio
    // frames are tens of bytes for 1152 frames at most. Other formats get the
    // FLAC bound per byte.
    if (isFormat (reader, "Ogg-Vorbis file"))
        return saturatedProduct (fileBytes, 4096);

    if (isFormat (reader, "MP3 file"))
        return saturatedProduct (fileBytes, 1152);

    return saturatedProduct (fileBytes, largestFlacBlock);
}

int64_t boundedLength (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto stated = std::max<int64_t> (0, reader.lengthInSamples);
    return std::min (stated, mostFramesIn (reader, file.getSize()));
}

bool statedLengthFits (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto stated = reader.lengthInSamples;
    const auto fileBytes = file.getSize();

    if (stated < 0)
        return false;

    if (stated > mostFramesIn (reader, fileBytes))
        return false;

    if (! isFlac (reader))
        return true;

    const auto uncompressedBytes = saturatedProduct (stated, channelsOf (reader) * 2);

    if (uncompressedBytes <= saturatedProduct (fileBytes, usualFlacRatio))
        return true;

    return flacFramesPresent (file, static_cast<uint64_t> (stated)) >= static_cast<uint64_t> (stated);
}
} // namespace platform
