#pragma once

#include <functional>
#include <string>

/** The outcome of mergeVideoAndAudio(). */
struct MergeResult
{
    /** True only when the output's trailer was written. */
    bool success = false;

    /** Empty on success; else the fixed text of the first failure. */
    std::string message;
};

/**
    Writes a new video file whose picture is the first video stream of
    videoPath, copied packet for packet (output stream 0), and whose only sound
    is the first audio stream of audioPath, encoded as AAC at 128000 bit/s
    (output stream 1). The container is chosen from outputPath's extension.
    The sound is encoded whole even when it is longer than the picture, and
    the picture is copied whole when it is the longer one.

    Paths are UTF-8. Inputs must be regular files (or links to them): anything
    else fails with "Could not open input video" or "Could not open input
    audio" at the step that opens that input, without FFmpeg ever opening it.
    The new file is written into a hidden temporary beside the output
    (FileReplacement: links followed, permissions kept), made only once every
    check of the inputs and the streams has passed, that replaces the output
    only after the trailer; any failure removes it and leaves an earlier file
    at the output path as it was ("Could not open output file" when the
    temporary cannot be made or put in place). Where two faults meet, the one
    of the earlier step is reported: the inputs' before the output's.

    A picture that the container cannot carry, or that the usual players do
    not read from an MP4 file (Motion JPEG from an AVI file, MPEG-2), is
    refused with a message naming its codec before any file is written: the
    picture is copied as it is, never converted. A video whose picture ends
    before the length its index states (a file cut short with its index
    intact), or whose reading fails midway, is damaged: the export fails with
    "The video file is damaged: its picture ends at 3.04 s of 6.02 s." (the
    stated length only when the index gives it). Everything the source's
    picture stream says about showing it (its display matrix: rotation and
    mirroring) goes to the output's picture stream.

    progress (may be empty) receives the fraction done, from 0 up to 1: it
    never goes back, stays below 1 while the file is written and is called
    with exactly 1.0 once, when the new file is in place. With no known
    duration the final 1.0 is its only call.

    Media failures come back as a MergeResult with a fixed message (for example
    "Could not open input video", "No video stream in input video", "Could not
    create output context"). An exception thrown by progress passes through,
    after every FFmpeg object has been released and the temporary removed.
    Sets FFmpeg's process-wide log level to errors only, before anything else.

    Runs entirely on the calling thread (a worker thread in the application),
    and so does progress.
*/
MergeResult mergeVideoAndAudio (const char* videoPath,
                                const char* audioPath,
                                const char* outputPath,
                                std::function<void (double)> progress);
