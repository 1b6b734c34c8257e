#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Videos whose pictures show their own frame index, made at test time with
    the `ffmpeg` tool, so a test can tell exactly which frame a decoder or a
    player shows. Each frame is 160 x 120: the top half holds eight vertical
    bars of 20 pixels, bar i white when bit i of the frame index is set (bit
    0 on the left), black otherwise; the bottom half is solid red.
    Message thread (the test's thread).
*/
namespace testmedia
{
struct CountingVideo
{
    /** File name; its extension picks the container. */
    const char* fileName;

    /** Output options for the codec (and sound, when there is one). */
    juce::StringArray options;

    /** Pictures in the file, each at 25 fps unless `slowsDown`. */
    int frameCount = 50;

    /** Frames from index 25 on come at 10 fps (variable frame rate). */
    bool slowsDown = false;

    /** A sine tone alongside, encoded with this codec. */
    const char* audioCodec = nullptr;

    /** Added to every timestamp in the file, in seconds. */
    double timestampOffset = 0.0;
};

/** The counting videos the tests run over: H.264 and MPEG-4 Part 2 in MP4,
    MPEG-4 Part 2 in AVI, a variable frame rate, and timestamps that start at
    1.4 s (MPEG-TS) and at 10 s (MP4). Key frames every 12 frames, B-frames
    where the container allows them. */
const std::vector<CountingVideo>& countingVideos();

/** Makes the file in `folder`; an invalid juce::File (with a test failure)
    when ffmpeg fails. */
juce::File makeCountingVideo (const juce::File& folder, const CountingVideo& video, int frameCount = -1);

/** Start time of frame `index` in seconds from the video's first frame. */
double countingFrameTime (const CountingVideo& video, int index);

/** The frame on screen at `seconds`: the last one starting at or before it
    (frame 0 before the start, the last frame past the end). */
int countingFrameAt (const CountingVideo& video, double seconds, int frameCount = -1);

/** A 160 x 90 H.264 MP4 of 0.4 s whose stored frames are blue with a red
    box in the top-left corner, a green one top-right and a white one
    bottom-left (each 40 x 30), its picture stream tagged "rotate" with
    `rotateTag` degrees, which ffmpeg writes as the stream's display matrix
    (none for 0). Invalid juce::File (with a test failure) when ffmpeg fails. */
juce::File makeTurnedVideo (const juce::File& folder, int rotateTag);

/** The colour of a corner box of makeTurnedVideo(): 'r', 'g', 'w' or 'b'
    (the blue ground); '?' for anything else. */
char turnedVideoColour (juce::Colour colour);

/** Reads the frame index drawn in `area` of `image` (the whole image when
    empty); -1 when the bars cannot be read. */
int readVideoFrameCounter (const juce::Image& image, juce::Rectangle<int> area = {});
} // namespace testmedia
