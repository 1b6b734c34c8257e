#include "BlockOperations.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
#endif

// Each function is compiled for the processor's widest vector unit next to
// the baseline; the loader picks the version once. The arithmetic is the
// same in every version: none of these targets has a fused multiply-add for
// the compiler to contract into, and nothing is reassociated without
// -ffast-math.
// (Not under ThreadSanitizer, whose runtime is not up yet when the loader
// picks the versions.)
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_THREAD__)
 #define VELMORA_WIDEST_VECTORS __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
 #define VELMORA_WIDEST_VECTORS
#endif

namespace
{
inline float fadeGain (float slope, int index)
{
    const auto r = 1.0f + slope * static_cast<float> (index);
    return r * r;
}
} // namespace

#if defined(__GNUC__)
namespace
{
using Floats = float __attribute__ ((vector_size (64)));
using Ints = int __attribute__ ((vector_size (64)));
constexpr int width = static_cast<int> (sizeof (Floats) / sizeof (float));

/** x = sixteen samples of a layer's channel from i on, faded when the layer
    is. */
__attribute__ ((always_inline)) inline void layerValues (Floats& x, const float* source, const SampleLayer& layer, int i)
{
    const Ints steps = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    x = Floats {};

    if (source != nullptr)
        std::memcpy (&x, source + i, sizeof (Floats));

    if (layer.faded)
    {
        const auto r = 1.0f + layer.slope * __builtin_convertvector (steps + (layer.fadeIndex + i), Floats);
        x *= r * r;
    }
}

/**
    The vector part of addLayers, over runs of runs x 16 samples: each run's
    sums of both channels stay in registers while every layer is added, so
    dst is read (or not at all, from silence) and written once whatever the
    number of layers. The runs are independent chains of additions, so the
    processor works on them side by side. When right is null or shares every
    layer's source with the left, only the left sums are worked out (from
    silence the right ones are the same). Returns where it stopped.

    Inlined into each version of addLayers, so that each keeps its vectors in
    its own registers.
*/
template <int runs, bool fromSilence, bool rightOfItsOwn>
__attribute__ ((always_inline)) inline int sumRuns (float* left, float* right, int i, int n, const SampleLayer* layers, int count,
                                                    Floats& lows, Floats& highs)
{
    constexpr int step = runs * width;

    for (; i + step <= n; i += step)
    {
        Floats sumLeft[static_cast<size_t> (runs)], sumRight[static_cast<size_t> (runs)];

        for (int r = 0; r < runs; ++r)
        {
            sumLeft[r] = Floats {};
            sumRight[r] = Floats {};

            if (! fromSilence)
            {
                std::memcpy (&sumLeft[r], left + i + r * width, sizeof (Floats));

                if (rightOfItsOwn)
                    std::memcpy (&sumRight[r], right + i + r * width, sizeof (Floats));
            }
        }

        for (int k = 0; k < count; ++k)
        {
            const auto& layer = layers[k];

            for (int r = 0; r < runs; ++r)
            {
                Floats x;
                layerValues (x, layer.source[0], layer, i + r * width);
                sumLeft[r] += x;

                if (rightOfItsOwn)
                {
                    if (layer.source[1] != layer.source[0])
                        layerValues (x, layer.source[1], layer, i + r * width);

                    sumRight[r] += x;
                }
            }
        }

        for (int r = 0; r < runs; ++r)
        {
            std::memcpy (left + i + r * width, &sumLeft[r], sizeof (Floats));
            lows = sumLeft[r] < lows ? sumLeft[r] : lows;
            highs = sumLeft[r] > highs ? sumLeft[r] : highs;

            if (rightOfItsOwn)
            {
                std::memcpy (right + i + r * width, &sumRight[r], sizeof (Floats));
                lows = sumRight[r] < lows ? sumRight[r] : lows;
                highs = sumRight[r] > highs ? sumRight[r] : highs;
            }
            else if (right != nullptr)
            {
                std::memcpy (right + i + r * width, &sumLeft[r], sizeof (Floats));
            }
        }
    }

    return i;
}

template <bool fromSilence, bool rightOfItsOwn>
__attribute__ ((always_inline)) inline int sumVectors (float* left, float* right, int n, const SampleLayer* layers, int count,
                                                       float& low, float& high)
{
    Floats lows, highs;

    for (int j = 0; j < width; ++j)
        lows[j] = low, highs[j] = high;

    auto i = sumRuns<4, fromSilence, rightOfItsOwn> (left, right, 0, n, layers, count, lows, highs);
    i = sumRuns<1, fromSilence, rightOfItsOwn> (left, right, i, n, layers, count, lows, highs);

    for (int j = 0; j < width; ++j)
    {
        low = lows[j] < low ? lows[j] : low;
        high = highs[j] > high ? highs[j] : high;
    }

    return i;
}
} // namespace
#endif

VELMORA_WIDEST_VECTORS
void addLayers (float* const* dst, int channels, int n, const SampleLayer* layers, int count, bool fromSilence, float& low, float& high)
{
    auto* const left = dst[0];
    auto* const right = channels > 1 ? dst[1] : nullptr;
    int i = 0;

#if defined(__GNUC__)
    // From silence, a right channel whose every layer shares the left one's
    // source holds the left one's sums. (No helper functions here but those
    // inlined: each version of this function must keep its vectors in its
    // own registers.)
    auto sharesLeft = fromSilence;

    for (int k = 0; k < count && sharesLeft; ++k)
        sharesLeft = layers[k].source[1] == layers[k].source[0];

    if (right == nullptr || sharesLeft)
        i = fromSilence ? sumVectors<true, false> (left, right, n, layers, count, low, high)
                        : sumVectors<false, false> (left, right, n, layers, count, low, high);
    else
        i = fromSilence ? sumVectors<true, true> (left, right, n, layers, count, low, high)
                        : sumVectors<false, true> (left, right, n, layers, count, low, high);
#endif

    for (; i < n; ++i)
    {
        for (int ch = 0; ch < std::min (channels, 2); ++ch)
        {
            auto sum = fromSilence ? 0.0f : dst[ch][i];

            for (int k = 0; k < count; ++k)
            {
                const auto& layer = layers[k];
                const auto value = layer.source[ch] != nullptr ? layer.source[ch][i] : 0.0f;
                sum += layer.faded ? value * fadeGain (layer.slope, layer.fadeIndex + i) : value;
            }

            dst[ch][i] = sum;
            low = sum < low ? sum : low;
            high = sum > high ? sum : high;
        }
    }
}

VELMORA_WIDEST_VECTORS
void interpolateInside (const float* __restrict values, float slope, int first, int count, float gain, float* __restrict out)
{
    for (int j = 0; j < count; ++j)
    {
        // Truncation is the floor here: x is not negative.
        const auto x = 0.0f + slope * static_cast<float> (first + j);
        const auto k = static_cast<int> (x);
        const auto t = x - static_cast<float> (k);
        out[j] = static_cast<float> (static_cast<double> (values[k]) * (1.0 - static_cast<double> (t))
                                     + static_cast<double> (t * values[k + 1]))
               * gain;
    }
}

VELMORA_WIDEST_VECTORS
void fadeSamples (float* data, int n, int firstIndex, float slope)
{
    for (int i = 0; i < n; ++i)
        data[i] *= fadeGain (slope, firstIndex + i);
}

VELMORA_WIDEST_VECTORS
void divideSamples (float* data, int n, float divisor)
{
    // |x / d - m| for a float x and d and a midpoint m between two floats is
    // at least 2^-49 relative, unless zero, which it never is; the product
    // with a double reciprocal is within 2^-52: both round alike.
    const auto reciprocal = 1.0 / static_cast<double> (divisor);

    for (int i = 0; i < n; ++i)
        data[i] = static_cast<float> (static_cast<double> (data[i]) * reciprocal);
}

VELMORA_WIDEST_VECTORS
void extendRange (const float* data, int n, float& low, float& high)
{
    auto lowest = low, highest = high;
    int i = 0;

#if defined(__GNUC__)
    // Sixteen lanes compared side by side; the smallest and largest values
    // do not depend on the order they are met in.
    using Lanes = float __attribute__ ((vector_size (64)));
    constexpr int lanes = static_cast<int> (sizeof (Lanes) / sizeof (float));
    Lanes lows, highs;

    for (int j = 0; j < lanes; ++j)
        lows[j] = lowest, highs[j] = highest;

    for (; i + lanes <= n; i += lanes)
    {
        Lanes x;
        std::memcpy (&x, data + i, sizeof (Lanes));
        lows = x < lows ? x : lows;
        highs = x > highs ? x : highs;
    }

    for (int j = 0; j < lanes; ++j)
    {
        lowest = lows[j] < lowest ? lows[j] : lowest;
        highest = highs[j] > highest ? highs[j] : highest;
    }
#endif

    for (; i < n; ++i)
    {
        lowest = data[i] < lowest ? data[i] : lowest;
        highest = data[i] > highest ? data[i] : highest;
    }

    low = lowest;
    high = highest;
}

namespace
{
#if defined(__GNUC__) && defined(__x86_64__)
// Whole 64-byte lines written around the caches, with the widest stores
// the processor has: one store per line combines far better than four.
__attribute__ ((target ("avx512f"))) void streamLines512 (float* dst, const float* src, int lines)
{
    for (int k = 0; k < lines; ++k)
        _mm512_stream_ps (dst + 16 * k, _mm512_loadu_ps (src + 16 * k));
}

__attribute__ ((target ("avx"))) void streamLines256 (float* dst, const float* src, int lines)
{
    for (int k = 0; k < 2 * lines; ++k)
        _mm256_stream_ps (dst + 8 * k, _mm256_loadu_ps (src + 8 * k));
}

void streamLines (float* dst, const float* src, int lines)
{
    static const int widest = __builtin_cpu_supports ("avx512f") ? 512 : __builtin_cpu_supports ("avx") ? 256 : 128;

    if (widest == 512)
        streamLines512 (dst, src, lines);
    else if (widest == 256)
        streamLines256 (dst, src, lines);
    else
        for (int k = 0; k < 4 * lines; ++k)
            _mm_stream_ps (dst + 4 * k, _mm_loadu_ps (src + 4 * k));
}
#endif
} // namespace

void storeSamples (float* dst, const float* src, int n)
{
    auto done = 0;

#if defined(__GNUC__) && defined(__x86_64__)
    // Up to the first line boundary and past the last whole line the stores
    // are plain; a track's blocks start on line boundaries.
    constexpr int lineFloats = 16;
    const auto misaligned = static_cast<int> ((reinterpret_cast<std::uintptr_t> (dst) / sizeof (float)) % lineFloats);
    const auto head = reinterpret_cast<std::uintptr_t> (dst) % sizeof (float) != 0 ? n : std::min (n, (lineFloats - misaligned) % lineFloats);
    std::copy_n (src, std::max (head, 0), dst);
    const auto lines = (n - head) / lineFloats;

    if (lines > 0)
        streamLines (dst + head, src + head, lines);

    done = head + lines * lineFloats;
#endif

    std::copy_n (src + done, std::max (n - done, 0), dst + done);
}

void finishStores()
{
#if defined(__GNUC__) && defined(__x86_64__)
    _mm_sfence();
#endif
}
