#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Large pictures made without a page fault for each page of their pixels.

    Fresh heap memory comes in a page at a time, on its first write; on a
    virtual machine each such fault costs several microseconds, more than
    decoding or scaling the page's pixels. Here the picture's memory is made
    resident in one request (platform::populatePages) before it is written,
    and nothing else is allocated for it.

    The pixels are exactly those of the framework's own functions named
    below. Any thread: each call works on images of its own.
*/
namespace platform
{
/** An embedded opaque PNG (one without an alpha channel or a transparent
    colour) decoded as juce::PNGImageFormat decodes it (an RGB image); a
    null image for data that is no such PNG, which the caller decodes the
    framework's way. */
juce::Image decodeOpaquePng (const void* data, size_t size);

/** The picture scaled to width x height as juce::Image::rescaled (with
    high resampling quality) scales it; the picture itself when it has that
    size already. */
juce::Image rescaled (const juce::Image& picture, int width, int height);
} // namespace platform
