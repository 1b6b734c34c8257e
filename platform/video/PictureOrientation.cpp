#include "PictureOrientation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The matrix holds a scale too; an axis part this much smaller than the
// other is taken as zero (a turn of a few tenths of a degree still counts).
constexpr double axisRatio = 0.05;

// Pixels are copied in square tiles, so that a quarter turn reads and
// writes memory a few cache lines at a time.
constexpr int tileSize = 64;

int signOf (double value) noexcept
{
    return value > 0.0 ? 1 : (value < 0.0 ? -1 : 0);
}

template <int pixelBytes>
void copyTurned (const juce::Image::BitmapData& from, const juce::Image::BitmapData& to,
                 int a, int b, int c, int d)
{
    const int width = from.width, height = from.height;

    // Where stored pixel (0, 0) lands, and the step in the shown picture for
    // one stored pixel along x and along y.
    const int originX = (a < 0 ? width - 1 : 0) + (c < 0 ? height - 1 : 0);
    const int originY = (b < 0 ? width - 1 : 0) + (d < 0 ? height - 1 : 0);
    const auto stepX = static_cast<ptrdiff_t> (a) * to.pixelStride + static_cast<ptrdiff_t> (b) * to.lineStride;
    const auto stepY = static_cast<ptrdiff_t> (c) * to.pixelStride + static_cast<ptrdiff_t> (d) * to.lineStride;
    auto* const origin = to.data + static_cast<ptrdiff_t> (originX) * to.pixelStride + static_cast<ptrdiff_t> (originY) * to.lineStride;

    for (int tileY = 0; tileY < height; tileY += tileSize)
    {
        const int endY = std::min (height, tileY + tileSize);

        for (int tileX = 0; tileX < width; tileX += tileSize)
        {
            const int endX = std::min (width, tileX + tileSize);

            for (int y = tileY; y < endY; ++y)
            {
                const auto* source = from.getLinePointer (y) + static_cast<ptrdiff_t> (tileX) * pixelBytes;
                auto* target = origin + y * stepY + tileX * stepX;

                for (int x = tileX; x < endX; ++x)
                {
                    std::memcpy (target, source, pixelBytes);
                    source += pixelBytes;
                    target += stepX;
                }
            }
        }
    }
}
} // namespace

PictureOrientation PictureOrientation::fromDisplayMatrix (const int32_t* matrix)
{
    if (matrix == nullptr)
        return {};

    const double xx = matrix[0], yx = matrix[1], xy = matrix[3], yy = matrix[4];
    const auto straight = std::max (std::abs (xx), std::abs (yy));
    const auto turned = std::max (std::abs (yx), std::abs (xy));

    if (turned <= axisRatio * straight && std::min (std::abs (xx), std::abs (yy)) > axisRatio * straight)
        return { signOf (xx), 0, 0, signOf (yy) };

    if (straight <= axisRatio * turned && std::min (std::abs (yx), std::abs (xy)) > axisRatio * turned)
        return { 0, signOf (yx), signOf (xy), 0 };

    return {};
}

void PictureOrientation::apply (const juce::Image& stored, juce::Image& shown) const
{
    jassert (shown.getBounds() == turnSize (stored.getBounds()));
    jassert (shown.getFormat() == stored.getFormat());

    const juce::Image::BitmapData from (stored, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (shown, juce::Image::BitmapData::writeOnly);

    if (from.pixelStride == 4)
        copyTurned<4> (from, to, a, b, c, d);
    else if (from.pixelStride == 3)
        copyTurned<3> (from, to, a, b, c, d);
    else
        copyTurned<1> (from, to, a, b, c, d);
}
