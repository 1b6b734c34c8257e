#pragma once

#include <cstdint>

/**
    The sample arithmetic of the offline renderer's blocks. Each computes, for
    every sample, exactly the single-precision value of the plain expression
    in its comment (no reassociation, no fused multiply-add), so a render
    does not depend on the processor it ran on; on processors with wider
    vector units the work is simply done more samples at a time.

    n of 0 or less does nothing. Pure functions of their arguments: any
    thread.
*/

/** One layer of sound over a run of samples, for each of two channels:
    source[ch][i], or, when faded, source[ch][i] * (r * r) with
    r = 1 + slope * (float) (fadeIndex + i), the end of an event faded as
    (1 - k/N)^2. A null source stands for +0 everywhere; both channels may
    share one source. fadeIndex + n must fit an int. */
struct SampleLayer
{
    const float* source[2] = {};
    bool faded = false;
    int fadeIndex = 0;
    float slope = 0.0f;
};

/** dst[ch][i] = (...((start + layer 0) + layer 1) ... + layer count-1) for
    ch < channels (1 or 2), where start is dst[ch][i], or +0 from silence
    (dst is then only written): the layers added one after the other in
    their order, as count passes of dst[ch][i] += layer would, in one pass
    over dst. low and high are extended by the new values as extendRange
    does. */
void addLayers (float* const* dst, int channels, int n, const SampleLayer* layers, int count, bool fromSilence,
                float& low, float& high);

/** out[j] = (float) ((double) values[k] * (1.0 - (double) t)
              + (double) (t * values[k + 1])) * gain
    with x = slope * (float) (first + j), k = (int) x, t = x - (float) k: the
    linear interpolation of values at x as linearInterpolate works it out,
    times a gain. Every x must lie in [0, n - 1) for a source of n values
    (n at most 2^24 + 1). */
void interpolateInside (const float* values, float slope, int first, int count, float gain, float* out);

/** data[i] *= r * r with r = 1 + slope * (float) (firstIndex + i). */
void fadeSamples (float* data, int n, int firstIndex, float slope);

/** data[i] = data[i] / divisor, correctly rounded, as a single division
    gives it (worked out as a product with the reciprocal in double
    precision, which rounds to the same float for every pair of floats). */
void divideSamples (float* data, int n, float divisor);

/** low = min (low, data[i]) and high = max (high, data[i]) over the
    samples. Samples that are not a number are skipped. */
void extendRange (const float* data, int n, float& low, float& high);

/** dst[i] = src[i], written around the processor's caches where dst allows
    it: for a large buffer written once and read much later, which would
    otherwise be read in first and crowd the caches. The calling thread reads
    the new values at once; other threads only after finishStores. */
void storeSamples (float* dst, const float* src, int n);

/** Completes the calling thread's storeSamples for every thread. */
void finishStores();
