/*
 * Puts null and length checks in front of JUCE's buffer routines, so a call with nothing to do
 * returns without touching memory. The ramp and the two interpolators are plain loops instead.
 * Both interpolators go through one template, so they share its edge rules and differ only in
 * where positions come from: a float array, or a double ramp computed on the fly.
 */
#include "VectorOperations.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

using juce::FloatVectorOperations;

void vectorZero (float* dst, int len)
{
    if (dst != nullptr && len > 0)
        FloatVectorOperations::clear (dst, len);
}

void vectorSet (float* dst, float value, int len)
{
    if (dst != nullptr && len > 0)
        FloatVectorOperations::fill (dst, value, len);
}

void vectorAdd (const float* src1, const float* src2, float* dst, int len)
{
    if (src1 != nullptr && src2 != nullptr && dst != nullptr && len > 0)
        FloatVectorOperations::add (dst, src1, src2, len);
}

void vectorMultiply (const float* src1, const float* src2, float* dst, int len)
{
    if (src1 != nullptr && src2 != nullptr && dst != nullptr && len > 0)
        FloatVectorOperations::multiply (dst, src1, src2, len);
}

void vectorMultiplyByConstant (const float* src, float value, float* dst, int len)
{
    if (src != nullptr && dst != nullptr && len > 0)
        FloatVectorOperations::multiply (dst, src, value, len);
}

void vectorAbs (const float* src, float* dst, int len)
{
    if (src != nullptr && dst != nullptr && len > 0)
        FloatVectorOperations::abs (dst, src, len);
}

void vectorMax (const float* src, float* result, int len)
{
    // JUCE's findMaximum answers 0 for an empty range; ours leaves the result.
    if (src != nullptr && result != nullptr && len > 0)
        *result = FloatVectorOperations::findMaximum (src, len);
}

void vectorRamp (float offset, float slope, float* dst, int len)
{
    if (dst == nullptr)
        return;

    // A length of 0 or less never enters the loop, so only the pointer is tested above.
    for (int i = 0; i < len; ++i)
        dst[i] = offset + slope * static_cast<float> (i);
}

namespace
{
/*  Positions come as float (the renderer's ramps) or double (long sounds).
    The order of the tests matters: a NaN fails both comparisons and ends up
    with the last value. */
template <typename Position>
inline float interpolateAt (Position x, const float* values, uint64_t numValues) noexcept
{
    // Must come before the cast to size_t below, which has no defined result for a negative
    // position.
    if (x < Position (0))
        return values[0];

    // Keeps k + 1 inside the array. With one value the bound is 0, so nothing passes and that
    // value is returned.
    if (x < static_cast<Position> (numValues - 1))
    {
        const auto f = std::floor (x);
        const auto k = static_cast<size_t> (f);
        const auto t = static_cast<float> (x - f);
        // At x = 2.25 with values[2] = 4 and values[3] = 8: t = 0.25, giving 4 * 0.75 + 0.25 * 8 =
        // 5.
        return static_cast<float> (static_cast<double> (values[k]) * (1.0 - static_cast<double> (t))
                                   + static_cast<double> (t * values[k + 1]));
    }

    return values[numValues - 1];
}
} // namespace

void linearInterpolate (const float* positions, const float* values, uint64_t numValues,
                        float* out, uint64_t count)
{
    // A count of 0 values would make the unsigned numValues - 1 wrap round to a huge index.
    if (positions == nullptr || values == nullptr || out == nullptr || numValues == 0)
        return;

    for (uint64_t i = 0; i < count; ++i)
        out[i] = interpolateAt (positions[i], values, numValues);
}

void linearInterpolateRamp (double offset, double slope, const float* values, uint64_t numValues,
                            float* out, uint64_t count)
{
    if (values == nullptr || out == nullptr || numValues == 0)
        return;

    // Each position is computed from i, not by adding slope repeatedly, so rounding errors do not
    // build up.
    for (uint64_t i = 0; i < count; ++i)
        out[i] = interpolateAt (offset + slope * static_cast<double> (i), values, numValues);
}
