/*
 * Checks how a PictureComponent turns embedded picture data into pixels at a given size, display
 * scale and placement. The tests share one small PNG built in memory, red on the left and blue on
 * the right, so that a few sampled pixels show where the picture landed and which way round.
 * Painting is what fills in getScaledSize(), so each test sets a size, takes a snapshot and only
 * then compares the scaled size and the colours. The last test feeds in bytes that cannot be
 * decoded.
 */
#include "ui/widgets/PictureComponent.h"

#include "support/LookTestSupport.h"
#include "ui/look/Icons.h"

#include <gtest/gtest.h>

using looktest::colourNear;

namespace
{
const juce::Colour red { 0xffff0000 };
const juce::Colour blue { 0xff0000ff };
const juce::Colour transparent = juce::Colours::transparentBlack;

/** A PNG of width x height pixels: its left half red, its right half blue. */
juce::MemoryBlock makeTwoColourPicture (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        // The inner scope ends the Graphics before the image is encoded, so its drawing is
        // complete by then.
        juce::Graphics g (image);
        g.setColour (red);
        g.fillRect (0, 0, width / 2, height);
        g.setColour (blue);
        // Blue takes the remainder, so an odd width is still fully covered: 5 pixels give 2 red
        // and 3 blue.
        g.fillRect (width / 2, 0, width - width / 2, height);
    }

    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

/** A 40 x 20 two-colour PNG that lives as long as the process, as embedded
    data does (decoded pictures are kept by the address of their data). */
const juce::MemoryBlock& twoColourPicture()
{
    static const auto png = makeTwoColourPicture (40, 20);
    return png;
}

// The scale multiplies the picture's pixels, not the component's bounds: 80 x 40 at 2.0 gives an
// image of 160 x 80.
juce::Image snapshot (PictureComponent& picture, float scale)
{
    return picture.createComponentSnapshot (picture.getLocalBounds(), true, scale);
}
} // namespace

TEST (PictureComponent, DrawsAtEachSizeItIsGivenFromOneDecodedPicture)
{
    const auto& png = twoColourPicture();
    const auto* data = static_cast<const char*> (png.getData());
    const auto size = (int) png.getSize();

    PictureComponent picture (data, size, juce::RectanglePlacement::stretchToFit);
    picture.setSize (80, 40);
    EXPECT_TRUE (picture.getScaledSize().isEmpty()) << "nothing is scaled before the first paint";

    // One component goes through these in order, so a scaled picture wrongly kept from the case
    // before would show. The list shrinks, raises only the display scale, changes the proportions,
    // uses the PNG's own 40 x 20 and returns to the first size.
    const struct
    {
        int width, height;
        float scale;
    } cases[] = {
        { 80, 40, 1.0f }, { 20, 10, 1.0f }, { 80, 40, 2.0f }, { 30, 60, 1.0f }, { 40, 20, 1.0f }, { 80, 40, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale));
        picture.setSize (c.width, c.height);
        const auto image = snapshot (picture, c.scale);

        const auto pixelWidth = juce::roundToInt ((float) c.width * c.scale);
        const auto pixelHeight = juce::roundToInt ((float) c.height * c.scale);
        // The scaled size is counted in physical pixels: the third case expects 160 x 80 although
        // the component stays 80 x 40.
        EXPECT_EQ (picture.getScaledSize(), juce::Rectangle<int> (pixelWidth, pixelHeight));
        ASSERT_EQ (image.getWidth(), pixelWidth);

        // Stretched over the whole component: red on the left, blue on the
        // right, at the top and the bottom alike.
        for (const auto y : { 1, pixelHeight / 2, pixelHeight - 2 })
        {
            // An eighth of the width in from each side keeps clear of the seam, where scaling
            // blends the two colours. At 20 pixels wide the samples are x = 2 and x = 17, with the
            // seam at 10.
            EXPECT_TRUE (colourNear (image.getPixelAt (pixelWidth / 8, y), red));
            EXPECT_TRUE (colourNear (image.getPixelAt (pixelWidth - 1 - pixelWidth / 8, y), blue));
        }
    }

    // Every paint took the one decoded picture.
    EXPECT_EQ (icons::getImage (data, size).getPixelData(), icons::getImage (data, size).getPixelData());
}

TEST (PictureComponent, AFittedPictureIsCentredWithItsProportions)
{
    const auto& png = twoColourPicture();
    PictureComponent picture (static_cast<const char*> (png.getData()), (int) png.getSize(),
                              juce::RectanglePlacement::centred);
    picture.setSize (80, 80);

    const auto image = snapshot (picture, 1.0f);
    // The largest scale that fits 40 x 20 into 80 x 80 is min (80 / 40, 80 / 20) = 2, hence 80 x
    // 40. The 40 rows left over are split into 20 above and 20 below.
    EXPECT_EQ (picture.getScaledSize(), juce::Rectangle<int> (80, 40));

    // The picture covers rows 20 to 59; nothing is drawn above or below.
    EXPECT_TRUE (colourNear (image.getPixelAt (40, 5), transparent));
    EXPECT_TRUE (colourNear (image.getPixelAt (40, 74), transparent));
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 40), red));
    EXPECT_TRUE (colourNear (image.getPixelAt (70, 40), blue));
    // Rows 21 and 58 lie just inside the picture's edges, so a picture placed a few rows off
    // centre fails here.
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 21), red));
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 58), red));
}

// Scaled ahead on threads of its own, the picture draws as if it had been
// scaled in the paint; at another size by then, the paint scales anew.
TEST (PictureComponent, APictureScaledAheadDrawsAsOneScaledInThePaint)
{
    const auto& png = twoColourPicture();
    const auto* data = static_cast<const char*> (png.getData());
    const auto size = (int) png.getSize();

    // The third case resizes between the scaling and the paint, so what was prepared for 90 x 30
    // does not fit 50 x 60. The fourth asks for the PNG's own size.
    const struct
    {
        juce::RectanglePlacement placement;
        int aheadWidth, aheadHeight, paintWidth, paintHeight;
    } cases[] = {
        { juce::RectanglePlacement::stretchToFit, 90, 30, 90, 30 },
        { juce::RectanglePlacement::centred, 70, 70, 70, 70 },
        { juce::RectanglePlacement::stretchToFit, 90, 30, 50, 60 },
        { juce::RectanglePlacement::centred, 40, 20, 40, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.aheadWidth) + " x " + juce::String (c.aheadHeight) + " ahead, painted at "
                      + juce::String (c.paintWidth) + " x " + juce::String (c.paintHeight));

        PictureComponent ahead (data, size, c.placement);
        ahead.setSize (c.aheadWidth, c.aheadHeight);
        // scaleAhead() takes no size, so the component must have its bounds first. The test adds
        // no wait before painting: the pixels must match however far the work has got.
        ahead.scaleAhead();
        ahead.setSize (c.paintWidth, c.paintHeight);
        EXPECT_TRUE (ahead.getScaledSize().isEmpty()) << "scaled ahead, not yet painted";

        PictureComponent inPaint (data, size, c.placement);
        inPaint.setSize (c.paintWidth, c.paintHeight);

        const auto drawnAhead = snapshot (ahead, 1.0f);
        const auto drawnInPaint = snapshot (inPaint, 1.0f);
        EXPECT_EQ (ahead.getScaledSize(), inPaint.getScaledSize());

        // The comparison is exact, without a tolerance, and ASSERT stops at the first differing
        // pixel instead of reporting up to 2700 of them for a 90 x 30 picture.
        for (int y = 0; y < c.paintHeight; ++y)
            for (int x = 0; x < c.paintWidth; ++x)
                ASSERT_EQ (drawnAhead.getPixelAt (x, y), drawnInPaint.getPixelAt (x, y)) << x << ", " << y;
    }
}

TEST (PictureComponent, DataThatIsNoPictureDrawsNothing)
{
    static const char notAPicture[] = "no picture here";
    // sizeof counts the terminating null too, so 16 bytes are handed over.
    PictureComponent picture (notAPicture, (int) sizeof (notAPicture), juce::RectanglePlacement::stretchToFit);
    picture.setSize (20, 20);

    const auto image = snapshot (picture, 1.0f);
    EXPECT_TRUE (colourNear (image.getPixelAt (10, 10), transparent));
    EXPECT_TRUE (picture.getScaledSize().isEmpty());
}
