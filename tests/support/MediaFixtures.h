#pragma once

#include <juce_core/juce_core.h>

/**
    Small media files made at test time: videos by the `ffmpeg` command-line
    tool (a test pattern and a sine tone), WAV files by JUCE's writer. Each
    takes well under a second to make. Message thread (the test's thread).
*/
namespace testmedia
{
/** What makeMedia() puts into a file. The container comes from the file's
    extension. */
struct MediaSpec
{
    /** "libx264", "mpeg4", ... ; empty for a file without a picture. */
    juce::String videoCodec { "libx264" };

    /** "aac", "pcm_s16le", "mp3" ...; empty for a file without a sound track. */
    juce::String audioCodec;

    int sampleRate = 44100;
    int channels = 2;

    /** Length of both streams, in seconds. */
    double seconds = 1.0;

    int width = 64;
    int height = 64;
    int framesPerSecond = 25;

    /** False keeps the pictures in presentation order (no B-frames). */
    bool bFrames = false;
};

/** Runs `ffmpeg` with these arguments (after "-nostdin -v error -y"). On
    failure adds a test failure with the tool's output and returns false.
    A file made from generated pictures and sound alone is made once per
    test process and copied for the tests after. */
bool runFfmpeg (const juce::StringArray& arguments);

/** Makes the file with `ffmpeg`; false (with a test failure) when it could not. */
bool makeMedia (const juce::File& file, const MediaSpec& spec);

/** Writes a WAV file of a 440 Hz sine at half scale in every channel, with
    JUCE's writer. */
bool makeSineWav (const juce::File& file, double sampleRate, int channels, int64_t lengthInSamples,
                  int bitsPerSample = 16);

/** Writes a WAV file of silence whose format chunk names `formatTag` as
    its codec (one no decoder knows, for example). */
bool makeWavWithFormatTag (const juce::File& file, int formatTag);

/** A fresh folder for one test's files, inside the test's temporary folder. */
juce::File makeScratchFolder();
} // namespace testmedia
