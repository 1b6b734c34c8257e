#include "platform/video/PictureOrientation.h"

extern "C"
{
#include <libavutil/display.h>
}

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
using Matrix = std::array<int32_t, 9>;

/** FFmpeg's matrix for a clockwise turn on screen, then a mirror of the
    turned picture. */
Matrix turnedBy (double clockwiseDegrees, bool mirrorLeftRight = false, bool mirrorUpDown = false)
{
    Matrix matrix {};
    av_display_rotation_set (matrix.data(), clockwiseDegrees);
    av_display_matrix_flip (matrix.data(), mirrorLeftRight ? 1 : 0, mirrorUpDown ? 1 : 0);
    return matrix;
}

/** Each pixel's colour tells where it was stored: red x, green y. */
juce::Image makeLabelledPicture (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (static_cast<uint8_t> (x), static_cast<uint8_t> (y), uint8_t { 7 }));

    return image;
}
} // namespace

TEST (PictureOrientation, TurnsAndMirrorsEveryPixelAsTheDisplayMatrixSays)
{
    // Where the stored picture's top-left, top-right and bottom-left corners
    // are shown, in a picture of W x H stored pixels: "L" is 0, "R" the last
    // column, "T" 0 and "B" the last row of the shown picture.
    struct Case
    {
        const char* name;
        std::function<Matrix()> matrix;
        bool swapsSides;
        const char* topLeft;
        const char* topRight;
        const char* bottomLeft;
    };

    const Case cases[] = {
        { "no turn", [] { return turnedBy (0); }, false, "LT", "RT", "LB" },
        { "quarter turn clockwise (a phone held upright)", [] { return turnedBy (90); }, true, "RT", "RB", "LT" },
        { "quarter turn counterclockwise", [] { return turnedBy (-90); }, true, "LB", "LT", "RB" },
        { "half turn", [] { return turnedBy (180); }, false, "RB", "LB", "RT" },
        { "mirrored left to right", [] { return turnedBy (0, true); }, false, "RT", "LT", "RB" },
        { "mirrored top to bottom", [] { return turnedBy (0, false, true); }, false, "LB", "RB", "LT" },
        { "quarter turn clockwise, mirrored", [] { return turnedBy (90, true); }, true, "LT", "LB", "RT" },
        { "quarter turn counterclockwise, mirrored", [] { return turnedBy (-90, true); }, true, "RB", "RT", "LB" },
        { "a scaled quarter turn", []
          {
              // Only the 16.16 entries scale; the last one is 2.30 and already 1.
              auto matrix = turnedBy (90);
              for (const auto index : { 0, 1, 3, 4 })
                  matrix[(size_t) index] *= 2;
              return matrix;
          },
          true, "RT", "RB", "LT" },
        { "a turn of 45 degrees is not one to make", [] { return turnedBy (45); }, false, "LT", "RT", "LB" },
        { "an empty matrix", [] { return Matrix {}; }, false, "LT", "RT", "LB" },
    };

    // Sizes of one pixel, of a few tiles and of no whole tile; both formats.
    const juce::Rectangle<int> sizes[] = { { 1, 1 }, { 150, 70 }, { 3, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto matrix = c.matrix();
        const auto orientation = PictureOrientation::fromDisplayMatrix (matrix.data());
        EXPECT_EQ (orientation.swapsSides(), c.swapsSides);

        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            for (const auto size : sizes)
            {
                SCOPED_TRACE (size.toString() + (format == juce::Image::RGB ? " RGB" : " ARGB"));
                const auto stored = makeLabelledPicture (format, size.getWidth(), size.getHeight());
                const auto shownSize = orientation.turnSize (size);
                ASSERT_EQ (shownSize, c.swapsSides ? juce::Rectangle<int> (size.getHeight(), size.getWidth()) : size);

                juce::Image shown (format, shownSize.getWidth(), shownSize.getHeight(), true);
                orientation.apply (stored, shown);

                const auto place = [&] (const char* corner)
                {
                    return juce::Point<int> (corner[0] == 'L' ? 0 : shownSize.getWidth() - 1,
                                             corner[1] == 'T' ? 0 : shownSize.getHeight() - 1);
                };

                // The three corners fix the whole map: every shown pixel is
                // the stored one it maps from.
                const auto origin = place (c.topLeft);
                const auto alongX = place (c.topRight) - origin, alongY = place (c.bottomLeft) - origin;
                const auto stepX = size.getWidth() > 1 ? alongX / (size.getWidth() - 1) : juce::Point<int>();
                const auto stepY = size.getHeight() > 1 ? alongY / (size.getHeight() - 1) : juce::Point<int>();
                int wrong = 0;

                for (int y = 0; y < size.getHeight(); ++y)
                    for (int x = 0; x < size.getWidth(); ++x)
                    {
                        const auto at = origin + stepX * x + stepY * y;
                        const auto colour = shown.getPixelAt (at.x, at.y);
                        wrong += colour.getRed() == x && colour.getGreen() == y ? 0 : 1;
                    }

                EXPECT_EQ (wrong, 0);
            }
        }
    }

    EXPECT_TRUE (PictureOrientation::fromDisplayMatrix (nullptr).isUpright());
}
