/*
 * Checks the embedded pictures against tables of their expected sizes, then the sharing of decoded
 * images. SVGs are parsed and painted onto a clear canvas to prove that they have the right bounds
 * and visible content; PNGs are decoded through the image cache and requested twice. The last test
 * starts a decode ahead of time and compares pixel addresses, so an equal copy of the picture
 * would not pass.
 */
#include "ui/look/Icons.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
struct Resource
{
    const char* name;
    const char* data;
    int size;
    int width;
    int height;
};

// The symbol is used three ways: as text for the failure trace, as the data and, with Size
// appended, as the byte count. A misspelt resource therefore fails to compile.
#define VELMORA_RESOURCE(symbol, w, h) Resource { #symbol, BinaryData::symbol, BinaryData::symbol##Size, w, h }

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}
} // namespace

TEST (Icons, EverySvgParsesWithItsCanvasAsItsBounds)
{
    // The framework measures a picture in its view box's units: the two page
    // icons are 288 x 288 pictures with view boxes of 48 and 20.
    const Resource svgs[] = {
        VELMORA_RESOURCE (speakerIcon_svg, 20, 20),     VELMORA_RESOURCE (mutedSpeakerIcon_svg, 20, 20),
        VELMORA_RESOURCE (playButtonIcon_svg, 20, 20),  VELMORA_RESOURCE (pauseButtonIcon_svg, 20, 20),
        VELMORA_RESOURCE (preset_start_svg, 32, 32),    VELMORA_RESOURCE (preset_build_up_svg, 32, 32),
        VELMORA_RESOURCE (climaxIcon_svg, 32, 32),      VELMORA_RESOURCE (preset_build_down_svg, 32, 32),
        VELMORA_RESOURCE (sonicLogoIcon_svg, 32, 32),   VELMORA_RESOURCE (historyIcon_svg, 48, 48),
        VELMORA_RESOURCE (snapshotIcon_svg, 20, 20),
    };

    for (const auto& r : svgs)
    {
        SCOPED_TRACE (r.name);
        const auto drawable = icons::createDrawable (r.data, r.size);
        ASSERT_NE (drawable, nullptr);
        EXPECT_EQ (drawable->getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, (float) r.width, (float) r.height));
        EXPECT_TRUE (drawable->getTransform().isIdentity());

        // Something is drawn, well inside the canvas.
        juce::Image image (juce::Image::ARGB, r.width, r.height, true);
        // The image starts out cleared, so an opaque pixel counted below can only come from the
        // drawable.
        juce::Graphics g (image);
        drawable->draw (g, 1.0f);
        int opaque = 0;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                opaque += pixel (image, x, y).getAlpha() > 0x80 ? 1 : 0;
        // At least about 2% has to be covered: a 20 x 20 icon needs more than 8 pixels with alpha
        // above 0x80, a 32 x 32 one more than 20.
        EXPECT_GT (opaque, r.width * r.height / 50);
        EXPECT_EQ (pixel (image, 0, 0).getAlpha(), 0);
    }

    // The Silence icon is an empty 200 x 200 picture: no bounds, nothing drawn.
    const auto silence = icons::createDrawable (BinaryData::silenceIcon_svg, BinaryData::silenceIcon_svgSize);
    ASSERT_NE (silence, nullptr);
    EXPECT_TRUE (silence->getDrawableBounds().isEmpty());
}

TEST (Icons, EveryPngDecodesAtItsSize)
{
    const Resource pngs[] = {
        VELMORA_RESOURCE (searchIcon_png, 80, 80),
        VELMORA_RESOURCE (logoImage_png, 1600, 200),
        VELMORA_RESOURCE (pageBackgroundImage_png, 1440, 900),
        VELMORA_RESOURCE (exportIcon_png, 512, 512),
        VELMORA_RESOURCE (playIcon_png, 30, 32),
        VELMORA_RESOURCE (pauseIcon_png, 40, 40),
        VELMORA_RESOURCE (tickIcon_png, 40, 40),
        VELMORA_RESOURCE (infoIcon_png, 40, 40),
        VELMORA_RESOURCE (defaultArtwork_png, 2048, 2052),
        VELMORA_RESOURCE (chevronDownIcon_png, 40, 40),
        VELMORA_RESOURCE (clearSelectionIcon_png, 40, 40),
        VELMORA_RESOURCE (brandMelodyIcon_png, 40, 40),
        VELMORA_RESOURCE (reshuffleIcon_png, 40, 40),
        VELMORA_RESOURCE (closeIcon_png, 80, 80),
    };

    for (const auto& r : pngs)
    {
        SCOPED_TRACE (r.name);
        // Passing false makes the stream read the resource in place instead of copying it; the
        // temporary stream lives until the whole expression is done.
        EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (*std::make_unique<juce::MemoryInputStream> (r.data, (size_t) r.size, false)));

        // Comparing two images with == tests whether they share pixel data, not whether they look
        // alike, so the second request below fails if it decodes again.
        const auto image = icons::getImage (r.data, r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), r.width);
        EXPECT_EQ (image.getHeight(), r.height);

        // Decoded once: the cache hands out the same pixels again.
        EXPECT_EQ (icons::getImage (r.data, r.size), image);
    }
}

// Decoded ahead on a thread of its own, a picture is the one every later
// request gets: decoded once.
TEST (Icons, APictureDecodedAheadIsTheOneEveryRequestGets)
{
    // Static, so that the bytes stay valid at one address until the program ends, however long the
    // decoding thread reads them.
    static const auto png = []
    {
        juce::Image image (juce::Image::RGB, 30, 10, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return stream.getMemoryBlock();
    }();
    const auto* data = static_cast<const char*> (png.getData());
    const auto size = (int) png.getSize();

    // This has to come before getImage, or the ordinary request would do the decoding and the test
    // would no longer cover a decode begun ahead.
    const auto ahead = icons::decodeImageAhead (data, size);
    const auto requested = icons::getImage (data, size);
    ASSERT_TRUE (requested.isValid());
    EXPECT_EQ (requested.getWidth(), 30);
    // Waits for the decode to finish, then compares addresses: both sides must point to the same
    // pixels.
    EXPECT_EQ (requested.getPixelData(), ahead.get().getPixelData());
    EXPECT_EQ (icons::decodeImageAhead (data, size).get().getPixelData(), requested.getPixelData());
    EXPECT_EQ (requested.getPixelAt (3, 3), juce::Colours::orange);

    static const char notAPicture[] = "no picture here";
    // Bytes that are no picture, and no bytes at all, must still give a result to wait for,
    // holding an invalid image.
    EXPECT_FALSE (icons::decodeImageAhead (notAPicture, (int) sizeof (notAPicture)).get().isValid());
    EXPECT_FALSE (icons::decodeImageAhead (nullptr, 0).get().isValid());
}
