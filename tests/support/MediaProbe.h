#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/**
    Reads a media file back with libavformat and libavcodec, for tests that
    check what was written: its streams, each packet of them, and what
    decoding every stream to its end gives. Any thread.
*/
namespace testmedia
{
/** One packet as stored in the file. */
struct PacketSummary
{
    int64_t size = 0;
    uint64_t dataHash = 0;
    double seconds = 0.0; // presentation time from the stream's start; NaN when the packet has none
    bool keyFrame = false;

    bool operator== (const PacketSummary& other) const;
};

struct StreamSummary
{
    juce::String type;      // "video", "audio", ...
    juce::String codecName; // "h264", "aac", ...
    int sampleRate = 0;
    int channels = 0;
    int width = 0;
    int height = 0;

    /** The stream's display matrix (nine values), empty without one. */
    std::vector<int32_t> displayMatrix;

    std::vector<PacketSummary> packets;

    /** What decoding the whole stream gave: frames (video) or samples per
        channel (audio), and how many packets or frames failed. */
    int64_t decodedFrames = 0;
    int64_t decodedSamples = 0;
    int decodeErrors = 0;

    double decodedSeconds() const { return sampleRate > 0 ? static_cast<double> (decodedSamples) / sampleRate : 0.0; }
};

struct MediaSummary
{
    bool opened = false;
    juce::String formatName;
    std::vector<StreamSummary> streams;
};

/** Opens the file, lists every packet of every stream and decodes each
    stream to its end. opened is false when FFmpeg cannot read the file. */
MediaSummary probeMedia (const juce::File& file);
} // namespace testmedia
