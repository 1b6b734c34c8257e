#pragma once

#include <cstdint>

/**
    Element-wise operations on float sample buffers.

    i runs from 0 to len - 1. A length of 0 or less, or a null buffer, writes
    nothing (vectorMax then leaves *result as it was). Sources and destination
    may be the same buffer. None allocates; all are safe on the audio thread.
*/

void vectorZero (float* dst, int len);
void vectorSet (float* dst, float value, int len);

/** dst[i] = src1[i] + src2[i] */
void vectorAdd (const float* src1, const float* src2, float* dst, int len);

/** dst[i] = src1[i] * src2[i] */
void vectorMultiply (const float* src1, const float* src2, float* dst, int len);

/** dst[i] = src[i] * value */
void vectorMultiplyByConstant (const float* src, float value, float* dst, int len);

/** dst[i] = |src[i]| */
void vectorAbs (const float* src, float* dst, int len);

/** *result = the largest src[i] as a signed value (not the largest magnitude). */
void vectorMax (const float* src, float* result, int len);

/** dst[i] = offset + slope * i, in single precision. */
void vectorRamp (float offset, float slope, float* dst, int len);

/**
    Samples the signal values[0 ... numValues) at fractional positions (in
    source samples): out[i] is the linear interpolation at positions[i].
    Positions before 0 give the first value; positions at or past the last
    sample, and positions that are not a number, give the last value.
    numValues must be at least 1 when count is above 0.
*/
void linearInterpolate (const float* positions, const float* values, uint64_t numValues,
                        float* out, uint64_t count);

/**
    The same, with each position given as offset + slope * i in double
    precision. Use it for long sounds: single-precision positions past 2^24
    samples (about 380 s at 44100 Hz) can no longer address every sample.
*/
void linearInterpolateRamp (double offset, double slope, const float* values, uint64_t numValues,
                            float* out, uint64_t count);
