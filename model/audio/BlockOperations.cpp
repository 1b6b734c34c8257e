#include "BlockOperations.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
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

VELMORA_WIDEST_VECTORS
void addLayers (float* const* dst, int channels, int n, const SampleLayer* layers, int count)
{
    auto* const left = dst[0];
    auto* const right = channels > 1 ? dst[1] : nullptr;
    int i = 0;

#if defined(__GNUC__)
    // Runs of 16 samples of both channels kept in registers while every
    // layer is added, so dst is read and written once whatever the number of
    // layers, and a source both channels share is read once. (No helper
    // functions here: each version of this function must keep its vectors
    // in its own registers.)
    using Floats = float __attribute__ ((vector_size (64)));
    using Ints = int __attribute__ ((vector_size (64)));
    constexpr int width = static_cast<int> (sizeof (Floats) / sizeof (float));
    const Ints steps = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    const Floats zero = {};

    for (; i + width <= n; i += width)
    {
        Floats sumLeft = zero, sumRight = zero, x = zero, y = zero;
        std::memcpy (&sumLeft, left + i, sizeof (Floats));

        if (right != nullptr)
            std::memcpy (&sumRight, right + i, sizeof (Floats));

        for (int k = 0; k < count; ++k)
        {
            const auto& layer = layers[k];
            const auto* first = layer.source[0];
            const auto* second = layer.source[1];
            x = zero;

            if (first != nullptr)
                std::memcpy (&x, first + i, sizeof (Floats));

            if (layer.faded)
            {
                const auto r = 1.0f + layer.slope * __builtin_convertvector (steps + (layer.fadeIndex + i), Floats);
                const auto gain = r * r;
                x *= gain;

                if (right != nullptr && second != first)
                {
                    y = zero;

                    if (second != nullptr)
                        std::memcpy (&y, second + i, sizeof (Floats));

                    y *= gain;
                }
            }
            else if (right != nullptr && second != first)
            {
                y = zero;

                if (second != nullptr)
                    std::memcpy (&y, second + i, sizeof (Floats));
            }

            sumLeft += x;
            sumRight += second == first ? x : y;
        }

        std::memcpy (left + i, &sumLeft, sizeof (Floats));

        if (right != nullptr)
            std::memcpy (right + i, &sumRight, sizeof (Floats));
    }
#endif

    for (; i < n; ++i)
    {
        for (int ch = 0; ch < std::min (channels, 2); ++ch)
        {
            auto sum = dst[ch][i];

            for (int k = 0; k < count; ++k)
            {
                const auto& layer = layers[k];
                const auto value = layer.source[ch] != nullptr ? layer.source[ch][i] : 0.0f;
                sum += layer.faded ? value * fadeGain (layer.slope, layer.fadeIndex + i) : value;
            }

            dst[ch][i] = sum;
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

void storeSamples (float* dst, const float* src, int n)
{
#if defined(__SSE2__)
    // Streaming stores need 16-byte steps; the track's blocks are so aligned.
    if (n > 0 && reinterpret_cast<std::uintptr_t> (dst) % 16 == 0)
    {
        int i = 0;

        for (; i + 4 <= n; i += 4)
            _mm_stream_ps (dst + i, _mm_loadu_ps (src + i));

        for (; i < n; ++i)
            dst[i] = src[i];

        _mm_sfence();
        return;
    }
#endif

    std::copy_n (src, std::max (n, 0), dst);
}
