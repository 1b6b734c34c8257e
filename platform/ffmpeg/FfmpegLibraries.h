#pragma once

#include <string>

/**
    FFmpeg's libraries, loaded when a video or its sound is first read or
    written instead of as the program starts.

    Linked the usual way, the five libraries bring in about 130 more (every
    codec, network and subtitle library FFmpeg is built with). The loader
    maps and relocates all of them before the first line of the program runs,
    which is half of what a start costs before the sign-in window shows. The
    program calls FFmpeg through the entry points in FfmpegEntryPoints.cpp,
    which carry FFmpeg's own names and types: each looks its function up in
    the library on its first call, and calls it directly from then on.

    Any thread: each library is opened once, whichever thread asks first, and
    the answer is kept for the process.
*/
namespace ffmpeg
{
enum class Library
{
    util,
    codec,
    format,
    resample,
    scale
};

/** Opens all five libraries now. Returns an empty text when they are all
    there, or else why not (the loader's own words), the same answer on every
    call. Readers and writers ask this before their first FFmpeg call, so a
    missing library is an error they report rather than the end of the
    program. */
std::string loadLibraries();

namespace detail
{
/** The named function of the library, in the version the program was built
    against. A function that cannot be found ends the program with a message
    saying which: the entry points are only reached after loadLibraries()
    answered that the libraries are there. */
void* resolve (Library library, const char* name) noexcept;
} // namespace detail
} // namespace ffmpeg
