/*
 * Checks float buffer helpers against results worked out by hand: interpolation, ramps,
 * element-wise arithmetic, the maximum and fills. Each test builds its own small arrays and calls
 * the helpers directly, so no state passes from one test to the next. The later tests fix the
 * edges: empty, negative or null arguments, which must leave the output alone, and positions
 * beyond float precision.
 */
#include "model/audio/VectorOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (VectorOperations, LinearInterpolate)
{
    const float values[] = { 1.0f, 3.0f, 5.0f, 7.0f };
    const float positions[] = { -0.5f, 0.0f, 0.25f, 1.0f, 2.5f, 3.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), 2.999f };
    // Position 2.5 lies halfway between 5 and 7, giving 6. Positions below 0 take the first value,
    // those from 3 up take the last, and NaN also ends at the last, 7.
    const float expected[] = { 1.0f, 1.0f, 1.5f, 3.0f, 6.0f, 7.0f, 7.0f, 7.0f, 6.998f };

    float out[std::size (positions)] = {};
    linearInterpolate (positions, values, 4, out, std::size (positions));

    for (size_t i = 0; i < std::size (positions); ++i)
        EXPECT_NEAR (out[i], expected[i], 1e-5f) << "at position " << positions[i];

    // With one value there is no neighbour to blend with, so each position yields that value.
    const float single[] = { 0.5f };
    float held[3] = {};
    linearInterpolate (positions, single, 1, held, 3);
    for (float v : held)
        EXPECT_EQ (v, 0.5f);
}

TEST (VectorOperations, RampAndInPlaceSquare)
{
    float ramp[4] = {};
    // The step is added once per element from the start value. Quarters are exact in binary, so
    // the result can be compared without a tolerance.
    vectorRamp (1.0f, -1.0f / 4.0f, ramp, 4);
    EXPECT_EQ (std::vector<float> (ramp, ramp + 4), (std::vector<float> { 1.0f, 0.75f, 0.5f, 0.25f }));

    vectorMultiply (ramp, ramp, ramp, 4);
    EXPECT_EQ (std::vector<float> (ramp, ramp + 4), (std::vector<float> { 1.0f, 0.5625f, 0.25f, 0.0625f }));
}

TEST (VectorOperations, ElementWise)
{
    std::vector<float> a { 1.0f, -2.0f, 3.5f, -0.25f, 0.0f };
    std::vector<float> b { 0.5f, 4.0f, -1.0f, 2.0f, -3.0f };
    std::vector<float> out (5);

    vectorAdd (a.data(), b.data(), out.data(), 5);
    EXPECT_EQ (out, (std::vector<float> { 1.5f, 2.0f, 2.5f, 1.75f, -3.0f }));

    vectorMultiply (a.data(), b.data(), out.data(), 5);
    EXPECT_EQ (out, (std::vector<float> { 0.5f, -8.0f, -3.5f, -0.5f, 0.0f }));

    vectorMultiplyByConstant (a.data(), -2.0f, out.data(), 5);
    // 0 times -2 is negative zero, which compares equal to 0, so the sign of that zero isn't
    // tested.
    EXPECT_EQ (out, (std::vector<float> { -2.0f, 4.0f, -7.0f, 0.5f, -0.0f }));

    vectorAbs (a.data(), out.data(), 5);
    EXPECT_EQ (out, (std::vector<float> { 1.0f, 2.0f, 3.5f, 0.25f, 0.0f }));

    vectorSet (out.data(), 0.125f, 5);
    EXPECT_EQ (out, std::vector<float> (5, 0.125f));

    vectorZero (out.data(), 5);
    EXPECT_EQ (out, std::vector<float> (5, 0.0f));

    // In place, as the renderer uses them.
    vectorAdd (a.data(), b.data(), a.data(), 5);
    EXPECT_EQ (a, (std::vector<float> { 1.5f, 2.0f, 2.5f, 1.75f, -3.0f }));
    vectorMultiplyByConstant (a.data(), 2.0f, a.data(), 5);
    EXPECT_EQ (a, (std::vector<float> { 3.0f, 4.0f, 5.0f, 3.5f, -6.0f }));
}

TEST (VectorOperations, MaxIsSigned)
{
    const float negatives[] = { -2.0f, -1.0f };
    // The 99 shows that the old result is overwritten and takes no part in the maximum.
    float result = 99.0f;
    vectorMax (negatives, &result, 2);
    EXPECT_EQ (result, -1.0f);

    const float mixed[] = { -5.0f, 0.5f, -0.25f };
    vectorMax (mixed, &result, 3);
    EXPECT_EQ (result, 0.5f);

    // 42 must survive both calls: with no elements or no source there is no maximum to store.
    result = 42.0f;
    vectorMax (mixed, &result, 0);
    EXPECT_EQ (result, 42.0f);
    vectorMax (nullptr, &result, 3);
    EXPECT_EQ (result, 42.0f);
}

TEST (VectorOperations, EmptyOrNullWritesNothing)
{
    const float src[] = { 1.0f, 2.0f };
    float positions[] = { 0.5f };

    for (int len : { 0, -3 })
    {
        SCOPED_TRACE (len);
        std::vector<float> dst { 7.0f, 7.0f };
        vectorZero (dst.data(), len);
        vectorSet (dst.data(), 1.0f, len);
        vectorAdd (src, src, dst.data(), len);
        vectorMultiply (src, src, dst.data(), len);
        vectorMultiplyByConstant (src, 3.0f, dst.data(), len);
        vectorAbs (src, dst.data(), len);
        vectorRamp (0.0f, 1.0f, dst.data(), len);
        linearInterpolate (positions, src, 2, dst.data(), 0);
        EXPECT_EQ (dst, (std::vector<float> { 7.0f, 7.0f }));
    }

    // Null buffers are refused, not dereferenced.
    vectorZero (nullptr, 4);
    vectorAdd (nullptr, src, nullptr, 2);
    vectorRamp (0.0f, 1.0f, nullptr, 4);
    linearInterpolate (positions, src, 0, positions, 1);
    EXPECT_EQ (positions[0], 0.5f);
}

TEST (VectorOperations, LongRampsKeepEverySampleInDoublePrecision)
{
    // Past 2^24 a float can no longer hold every whole position; the double
    // ramp still reads each source sample exactly once.
    const uint64_t start = (1u << 24) + 1;
    const uint64_t size = start + 16;
    std::vector<float> values (size);
    // For the two slots before start the unsigned difference wraps to about 1.8e19. A float
    // position would round 16777217 down to 16777216 and read one of them, so the first output
    // would be far from 0.
    for (uint64_t i = start - 2; i < size; ++i)
        values[i] = static_cast<float> (i - start);

    float out[8] = {};
    linearInterpolateRamp (static_cast<double> (start), 1.0, values.data(), size, out, 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (out[i], static_cast<float> (i)) << i;
}
