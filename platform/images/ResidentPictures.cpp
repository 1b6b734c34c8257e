#include "ResidentPictures.h"

#include "platform/memory/MemoryAdvice.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{
/** A new image of the format and size with its pixel memory resident,
    uncleared. */
juce::Image residentImage (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    populatePages (pixels.data, static_cast<size_t> (pixels.lineStride) * static_cast<size_t> (height));
    return image;
}

struct Reading
{
    const png_byte* data;
    size_t size, position;
    std::jmp_buf failed;
};

void readData (png_structp png, png_bytep out, png_size_t count)
{
    auto& reading = *static_cast<Reading*> (png_get_io_ptr (png));

    if (count > reading.size - reading.position)
        png_error (png, "the picture's data ends early");

    std::memcpy (out, reading.data + reading.position, count);
    reading.position += count;
}

[[noreturn]] void fail (png_structp png, png_const_charp)
{
    std::longjmp (static_cast<Reading*> (png_get_error_ptr (png))->failed, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

/** Reads the header and sets the framework's transformations with its
    pixels' byte order; false when the data is no opaque PNG (one the
    framework would make an image with an alpha channel) or cannot be read.
    Nothing with a destructor lives in the frames that the error's longjmp
    leaves. */
bool readHeader (Reading& reading, png_structp png, png_infop info, png_uint_32& width, png_uint_32& height)
{
    if (setjmp (reading.failed) != 0)
        return false;

    png_set_read_fn (png, &reading, readData);
    png_read_info (png, info);

    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    if ((colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0
        || width == 0 || height == 0 || width > 0x4000 || height > 0x4000)
        return false;

    if (bitDepth == 16)
        png_set_strip_16 (png);

    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);

    if (colourType == PNG_COLOR_TYPE_GRAY)
        png_set_gray_to_rgb (png);

    png_set_bgr (png);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    return png_get_rowbytes (png, info) == static_cast<size_t> (width) * 3;
}

/** Reads every row into rows (see readHeader). */
bool readRows (Reading& reading, png_structp png, png_bytepp rows)
{
    if (setjmp (reading.failed) != 0)
        return false;

    png_read_image (png, rows);
    png_read_end (png, nullptr);
    return true;
}

/** Decodes into a new resident RGB image; null when it cannot. */
juce::Image decode (Reading& reading, png_structp png, png_infop info)
{
    png_uint_32 width = 0, height = 0;

    if (! readHeader (reading, png, info, width, height))
        return {};

    auto image = residentImage (juce::Image::RGB, static_cast<int> (width), static_cast<int> (height));
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    if (pixels.pixelStride != 3)
        return {};

    std::vector<png_bytep> rows (height);

    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.getLinePointer (static_cast<int> (y));

    if (! readRows (reading, png, rows.data()))
        return {};

    return image;
}
} // namespace

juce::Image decodeOpaquePng (const void* data, size_t size)
{
    if (data == nullptr || size < 8 || png_sig_cmp (static_cast<png_const_bytep> (data), 0, 8) != 0)
        return {};

    Reading reading { static_cast<const png_byte*> (data), size, 0, {} };
    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &reading, fail, ignoreWarning);

    if (png == nullptr)
        return {};

    auto* info = png_create_info_struct (png);
    auto image = info != nullptr ? decode (reading, png, info) : juce::Image();
    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);

    if (! image.isValid())
        return {};

    image.getProperties()->set ("originalImageHadAlpha", false);
    return image;
}

juce::Image rescaled (const juce::Image& picture, int width, int height)
{
    if (! picture.isValid() || (picture.getWidth() == width && picture.getHeight() == height))
        return picture;

    auto scaled = residentImage (picture.getFormat(), width, height);

    // As the framework makes it: cleared where the picture may leave pixels
    // uncovered by its transparency.
    if (picture.hasAlphaChannel())
        scaled.clear (scaled.getBounds());

    juce::Graphics g (scaled);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (picture,
                            juce::AffineTransform::scale (static_cast<float> (width) / static_cast<float> (picture.getWidth()),
                                                          static_cast<float> (height) / static_cast<float> (picture.getHeight())),
                            false);
    return scaled;
}
} // namespace platform
