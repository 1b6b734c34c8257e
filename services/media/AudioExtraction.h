#pragma once

#include "platform/files/SourceAudioFile.h"

#include <juce_core/juce_core.h>

/**
    Writes the sound of a media file as a WAV file: the best audio stream of
    any file FFmpeg can open, decoded and resampled to 16-bit signed stereo at
    44100 Hz, behind a canonical 44-byte header (PCM, 2 channels, 44100
    samples/s, 176400 bytes/s, 4-byte frames, 16 bits; both size fields hold
    the low 32 bits of the sample-data size). Samples still held by the decoder
    and the resampler at the end of the input are not written.

    Both paths are UTF-8. Whatever regular file (or link) stands at the output
    path is removed first (unless it is the input itself, which is refused),
    and a failure never leaves an output file behind: after a throw the output
    path holds nothing a reader could mistake for the new input's sound.

    Throws std::runtime_error with one of these texts:
      "Failed to open input file."      the input cannot be opened, or is not a
                                        regular file (a named pipe, a device)
      "Failed to read stream info."     its streams cannot be read
      "No audio stream found."          no audio stream
      "No decoder for the audio stream." an audio stream in a format that no
                                        decoder here reads
      "Failed to open audio decoder."   the decoder cannot be set up
      "Failed to initialize resampler." the sound cannot be converted to stereo
      "Failed to open output file."     the output cannot be created, or is the input
      "Failed to convert audio."        a conversion failed part-way
      "Failed to write output file."    writing the output failed (disk full...)
      "Failed to allocate memory."      FFmpeg could not allocate a packet or frame

    Runs entirely on the calling thread and keeps no state.
*/
void extractAudioToWav (const char* inputPath, const char* outputPath);
