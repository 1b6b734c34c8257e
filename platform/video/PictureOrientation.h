#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/**
    How the frames of a video are turned and mirrored to be shown upright:
    quarter turns and mirrors, as the display matrix of its picture stream
    says. Phones record portrait video as landscape frames with a quarter
    turn in that matrix.

    A stored pixel (x, y) (y downwards) is shown at (a x + c y, b x + d y),
    moved back into the picture; a, b, c, d are each -1, 0 or 1, the axis
    parts of the display matrix. A matrix that is not made of quarter turns
    and mirrors (a turn by 45 degrees, an empty one) leaves frames as they
    are stored, as players do.

    A value; any thread.
*/
class PictureOrientation final
{
public:
    /** Frames shown as stored. */
    PictureOrientation() = default;

    /** From FFmpeg's display matrix (nine 32-bit values, 16.16 fixed point
        for the first two columns); null gives the upright orientation. */
    static PictureOrientation fromDisplayMatrix (const int32_t* matrix);

    bool isUpright() const noexcept { return a == 1 && b == 0 && c == 0 && d == 1; }

    /** True for a quarter turn: width and height trade places. */
    bool swapsSides() const noexcept { return a == 0; }

    /** The size a picture stored at `size` is shown at; the same the other
        way round, since turning twice by a quarter swaps back. */
    juce::Rectangle<int> turnSize (juce::Rectangle<int> size) const noexcept
    {
        return swapsSides() ? juce::Rectangle<int> (size.getHeight(), size.getWidth()) : size.withZeroOrigin();
    }

    /** Copies `stored` turned and mirrored into `shown`, which must be of
        turnSize (stored's size) and of the same pixel format (RGB or ARGB). */
    void apply (const juce::Image& stored, juce::Image& shown) const;

private:
    //==============================================================================
    PictureOrientation (int xx, int yx, int xy, int yy) noexcept : a (xx), b (yx), c (xy), d (yy) {}

    int a = 1, b = 0, c = 0, d = 1;
};
