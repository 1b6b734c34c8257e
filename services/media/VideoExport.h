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
    else fails at once with "Could not open input video" or "Could not open
    input audio". The new file is written into a hidden temporary beside the
    output (FileReplacement: links followed, permissions kept) that replaces
    the output only after the trailer; any failure removes it and leaves an
    earlier file at the output path as it was ("Could not open output file"
    when the temporary cannot be made or put in place).

    progress (may be empty) receives the fraction done, from 0 up to 1: it
    never goes back, stays below 1 while the file is written and is called
    with exactly 1.0 once, when the new file is in place. With no known
    duration the final 1.0 is its only call.

    Media failures come back as a MergeResult with a fixed message (for example
    "Could not open input video", "No video stream in input video", "Could not
    create output context"). An exception thrown by progress passes through,
    after every FFmpeg object has been released and the temporary removed.
    Sets FFmpeg's process-wide log level to errors only.

    Runs entirely on the calling thread (a worker thread in the application),
    and so does progress.
*/
MergeResult mergeVideoAndAudio (const char* videoPath,
                                const char* audioPath,
                                const char* outputPath,
                                std::function<void (double)> progress);
