// Pictures decoded and scaled into memory made resident in one go have
// exactly the pixels of the framework's own decoder and scaling.

#include "platform/images/ResidentPictures.h"

#include <png.h>

#include <gtest/gtest.h>

#include <BinaryData.h>

#include <functional>
#include <vector>

namespace
{
/** A width x height PNG of the colour type and bit depth, its samples made
    by sample (x, y, channel), written by libpng itself. */
juce::MemoryBlock writePng (int width, int height, int colourType, int bitDepth, bool interlaced,
                            const std::function<int (int, int, int)>& sample, bool transparentColour = false)
{
    juce::MemoryOutputStream out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    // libpng hands over the file piece by piece; each piece is appended to the stream passed as
    // the io pointer, which must outlive the writer.
    png_set_write_fn (png, &out, [] (png_structp p, png_bytep data, png_size_t size)
                      { static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (p))->write (data, size); },
                      nullptr);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, bitDepth, colourType,
                  interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    std::vector<png_color> palette;

    if (colourType == PNG_COLOR_TYPE_PALETTE)
    {
        // Sixteen entries, one for each value of a 4-bit sample. Entry 3, for example, is (48,
        // 207, 15).
        for (int i = 0; i < 16; ++i)
            palette.push_back ({ (png_byte) (i * 16), (png_byte) (255 - i * 16), (png_byte) (i * 5) });

        png_set_PLTE (png, info, palette.data(), (int) palette.size());
    }

    png_color_16 transparent {};

    // Declares black transparent. With the gradient used for this case no pixel is black, as the
    // three channels always differ, so the declaration alone must make the picture count as not
    // opaque.
    if (transparentColour)
        png_set_tRNS (png, info, nullptr, 0, &transparent);

    // Writes the header and what was set above, so palette and transparent colour have to be in
    // place by now.
    png_write_info (png, info);

    const auto channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                        : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // Rounded up to whole bytes: 23 grey samples of 4 bits are 92 bits, which take 12 bytes.
    const auto rowBytes = (size_t) ((width * channels * bitDepth + 7) / 8);
    std::vector<std::vector<png_byte>> rows ((size_t) height, std::vector<png_byte> (rowBytes));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const auto value = sample (x, y, c);
                auto& row = rows[(size_t) y];

                if (bitDepth == 16)
                {
                    // PNG stores the high byte first: 0x1234 becomes 0x12, 0x34.
                    row[(size_t) (x * channels + c) * 2] = (png_byte) (value >> 8);
                    row[(size_t) (x * channels + c) * 2 + 1] = (png_byte) value;
                }
                else if (bitDepth == 8)
                {
                    row[(size_t) (x * channels + c)] = (png_byte) value;
                }
                else
                {
                    // Several samples share a byte, the leftmost in the highest bits. With 4 bits,
                    // x = 4 goes to the upper half of byte 2 (shift 4) and x = 5 to its lower half
                    // (shift 0). The channel plays no part, as PNG allows depths below 8 for
                    // single-channel pictures only. The OR relies on rows that start as zeros.
                    const auto perByte = 8 / bitDepth;
                    const auto shift = (perByte - 1 - x % perByte) * bitDepth;
                    row[(size_t) (x / perByte)] = (png_byte) (row[(size_t) (x / perByte)] | (value << shift));
                }
            }

    std::vector<png_bytep> pointers;

    // Taken once the rows are complete; resizing a row after this would leave its pointer
    // dangling.
    for (auto& row : rows)
        pointers.push_back (row.data());

    // Takes the whole picture at once because an interlaced one is written in several passes over
    // the same rows.
    png_write_image (png, pointers.data());
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    // The stream holds a complete PNG only after png_write_end(), so the block is taken last.
    return out.getMemoryBlock();
}

// Stops at the first difference and names its position instead of reporting every pixel. A failed
// ASSERT leaves only this function, so the caller goes on with its next check.
void expectSamePixels (const juce::Image& actual, const juce::Image& expected)
{
    ASSERT_TRUE (actual.isValid());
    ASSERT_EQ (actual.getFormat(), expected.getFormat());
    ASSERT_EQ (actual.getBounds(), expected.getBounds());

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ (actual.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB()) << x << ", " << y;
}
} // namespace

TEST (ResidentPictures, AnOpaquePngDecodesAsTheFrameworkDecodesIt)
{
    // Column, row and channel each have their own step, so swapped or shifted samples show. At x =
    // 1, y = 2, channel 1 the value is 7 + 26 + 61 = 94.
    const auto gradient = [] (int x, int y, int c) { return (x * 7 + y * 13 + c * 61) % 256; };
    // Fills both bytes of a sample: x = 1, y = 2, channel 1 gives 5644, or 0x160c. The way 16 bits
    // are brought down to 8 must therefore match too.
    const auto wide = [] (int x, int y, int c) { return (x * 1031 + y * 257 + c * 4099) % 65536; };
    // Stays within 0 to 15, the range of a 4-bit sample and of the palette's indices.
    const auto level = [] (int x, int y, int) { return (x + y) % 16; };

    const struct
    {
        const char* name;
        juce::MemoryBlock png;
    } cases[] = {
        { "the page's background", juce::MemoryBlock (BinaryData::pageBackgroundImage_png, (size_t) BinaryData::pageBackgroundImage_pngSize) },
        { "RGB, 8 bits", writePng (37, 21, PNG_COLOR_TYPE_RGB, 8, false, gradient) },
        { "RGB, 16 bits", writePng (19, 11, PNG_COLOR_TYPE_RGB, 16, false, wide) },
        { "RGB, interlaced", writePng (33, 17, PNG_COLOR_TYPE_RGB, 8, true, gradient) },
        { "grey, 8 bits", writePng (25, 9, PNG_COLOR_TYPE_GRAY, 8, false, gradient) },
        { "grey, 4 bits", writePng (23, 7, PNG_COLOR_TYPE_GRAY, 4, false, level) },
        { "palette, 4 bits", writePng (29, 13, PNG_COLOR_TYPE_PALETTE, 4, false, level) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto framework = juce::ImageFileFormat::loadFrom (c.png.getData(), c.png.getSize());
        ASSERT_TRUE (framework.isValid());
        // Makes sure that the reference is opaque too, as only such pictures belong in this table.
        EXPECT_FALSE (framework.hasAlphaChannel());

        const auto resident = platform::decodeOpaquePng (c.png.getData(), c.png.getSize());
        expectSamePixels (resident, framework);
        // The default is true, so a missing property fails as surely as a wrong one.
        EXPECT_FALSE ((bool) resident.getProperties()->getWithDefault ("originalImageHadAlpha", true));
    }
}

// What is no opaque PNG is left to the framework's decoder: pictures with
// transparency, other formats, damaged data.
TEST (ResidentPictures, AnythingButAnOpaquePngIsLeftToTheFramework)
{
    const auto gradient = [] (int x, int y, int c) { return (x * 7 + y * 13 + c * 61) % 256; };
    // Whole and opaque, so the shortened copies below are turned down for what they lack and not
    // for their kind.
    const auto rgb = writePng (31, 19, PNG_COLOR_TYPE_RGB, 8, false, gradient);

    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 8, 8, true), jpeg);

    // The rows fail at different depths: some bytes are no PNG at all, some PNGs have
    // transparency, and the one cut short starts with a valid header and ends within the file.
    // Each must give an invalid image.
    const struct
    {
        const char* name;
        juce::MemoryBlock data;
    } cases[] = {
        { "RGBA", writePng (17, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, gradient) },
        { "grey and alpha", writePng (17, 9, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, gradient) },
        { "a transparent colour", writePng (17, 9, PNG_COLOR_TYPE_RGB, 8, false, gradient, true) },
        { "the logo (RGBA)", juce::MemoryBlock (BinaryData::logoImage_png, (size_t) BinaryData::logoImage_pngSize) },
        { "a JPEG", jpeg.getMemoryBlock() },
        { "text", juce::MemoryBlock ("no picture here", 15) },
        { "a PNG cut short", juce::MemoryBlock (rgb.getData(), rgb.getSize() / 2) },
        { "its signature only", juce::MemoryBlock (rgb.getData(), 8) },
        { "nothing", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (platform::decodeOpaquePng (c.data.getData(), c.data.getSize()).isValid());
    }
}

TEST (ResidentPictures, APictureScalesAsTheFrameworkScalesIt)
{
    const auto background = juce::ImageFileFormat::loadFrom (BinaryData::pageBackgroundImage_png, (size_t) BinaryData::pageBackgroundImage_pngSize);
    const auto logo = juce::ImageFileFormat::loadFrom (BinaryData::logoImage_png, (size_t) BinaryData::logoImage_pngSize);
    ASSERT_TRUE (background.isValid());
    // The logo brings transparency into the scaling, which the opaque background cannot test.
    ASSERT_TRUE (logo.hasAlphaChannel());

    const struct
    {
        const char* name;
        // Refers to the images above instead of holding its own, so they must outlive the table.
        const juce::Image& picture;
        int width, height;
    } cases[] = {
        { "the background, larger one way and smaller the other", background, 1280, 1024 },
        { "the background, smaller", background, 333, 211 },
        { "the logo, fitted", logo, 200, 25 },
        { "the logo, larger", logo, 1700, 260 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reference uses the framework's high quality resampling; with another quality the
        // pixels need not agree.
        expectSamePixels (platform::rescaled (c.picture, c.width, c.height),
                          c.picture.rescaled (c.width, c.height, juce::Graphics::highResamplingQuality));
    }

    // At its own size, the picture itself.
    EXPECT_EQ (platform::rescaled (background, background.getWidth(), background.getHeight()).getPixelData(),
               background.getPixelData());
}
