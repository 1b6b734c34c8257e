#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

/**
    A sound file's header states its length, and a reader reports whatever it
    says: a small file may claim gigabytes of samples. These calls hold that
    claim against the bytes that are really there, so that nothing sizes a
    buffer from a number the file cannot back.

    Any thread; each call reads only the reader and the file it is given.
*/
namespace platform
{
/** The most sample frames fileBytes bytes can hold in the reader's format:
    for PCM (WAV, AIFF) the bytes over the size of one frame; for FLAC the
    frames of the largest block in the smallest frame the format allows, for
    every such frame the bytes could hold; for the compressed formats a bound
    as generous. Never below 0. */
int64_t mostFramesIn (const juce::AudioFormatReader& reader, int64_t fileBytes);

/** The reader's stated length (0 when negative), held to what the file's
    size allows (mostFramesIn). Reads only the file's size: no decoding. */
int64_t boundedLength (const juce::AudioFormatReader& reader, const juce::File& file);

/** True when the length the reader states can be in the file: not beyond
    mostFramesIn for its size, and, for a FLAC file that states many times
    more samples than its bytes usually carry, not beyond the frames its
    stream really holds (counted by decoding the file, which stops as soon as
    the stated length is reached, so the work stays within that bound). */
bool statedLengthFits (const juce::AudioFormatReader& reader, const juce::File& file);
} // namespace platform
