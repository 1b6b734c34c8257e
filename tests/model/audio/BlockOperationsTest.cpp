// The renderer's block arithmetic against the plain expressions, rounded
// step by step: layers added onto a block or from silence over lengths that
// take every path (runs of vectors, single vectors, single samples), with
// shared, own and missing channel sources and fades; and stores around the
// caches at every alignment.

#include "model/audio/BlockOperations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
/** x as a float in memory: the step before it is rounded on its own, and no
    multiply and add can be fused across it. */
float rounded (float x)
{
    // The volatile store and load make the compiler narrow to float here instead of keeping a
    // wider or fused intermediate.
    volatile float stored = x;
    return stored;
}

// Compares representations, since == would take -0.0 for 0.0 and would fail a NaN against itself;
// the source values hold both zeros and sometimes a NaN.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Values with awkward roundings, both zeros, a NaN and an infinity. */
std::vector<float> sourceValues (size_t n, int seed)
{
    std::vector<float> values (n);

    // The seed shifts the phase and adds a tiny offset, so layers with different seeds never share
    // a whole series.
    for (size_t i = 0; i < n; ++i)
        values[i] = 0.1f * std::sin (static_cast<float> (i) * 0.37f + static_cast<float> (seed)) + 1.0e-7f * static_cast<float> (seed);

    // The guard keeps the fixed indices inside short series: a block of 0 samples asks for one
    // value here, one of 5 for six.
    if (n > 7)
    {
        values[3] = -0.0f;
        values[5] = 0.0f;
    }

    // A left source with index 2 gets seed 2 as well, so the cases with three or more layers meet
    // the NaN even without a right channel marked for it. Callers that ask for one value more than
    // they add find the infinity just past the block.
    if (seed == 2 && n > 40)
    {
        values[40] = std::numeric_limits<float>::quiet_NaN();
        values[n - 1] = std::numeric_limits<float>::infinity();
    }

    return values;
}
} // namespace

TEST (BlockOperations, LayersAddInTheirOrderAsPlainExpressionsAndTrackTheRange)
{
    // How a layer's right channel is given: a null pointer, the left channel's own pointer,
    // separate data, or separate data made with the seed that brings in the NaN.
    enum Source
    {
        none,
        left,
        own,
        nan
    };

    struct Case
    {
        const char* name;
        int channels;
        std::vector<Source> rightSources;   ///< each layer's right channel
        std::vector<bool> faded;
    };

    const Case cases[] = {
        { "mono", 1, { left, left, left }, { false, true, false } },
        { "both channels share every source", 2, { left, left, left, left }, { false, false, true, false } },
        { "a right channel of its own", 2, { own, left, own }, { true, false, false } },
        { "a silent right channel", 2, { none, none }, { false, true } },
        { "a right channel with a NaN", 2, { nan, left }, { false, false } },
    };

    for (const auto& c : cases)
    {
        // 63, 64 and 65 lie around a multiple of 64, and 5 is a short block. With 0 samples both
        // the block and the range must stay as they were.
        for (const int n : { 0, 5, 16, 63, 64, 65, 100, 200 })
        {
            for (const bool fromSilence : { true, false })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", " << n << " samples" << (fromSilence ? ", from silence" : ""));
                const auto count = c.rightSources.size();
                // One element more than is added, so a write past the end shows up in the
                // comparison below.
                const auto size = static_cast<size_t> (n) + 1;
                std::vector<std::vector<float>> sources[2];
                std::vector<SampleLayer> layers (count);

                for (size_t k = 0; k < count; ++k)
                {
                    // The layers point into these inner vectors. When the outer vector grows it
                    // moves them, which keeps their buffers, so pointers taken in earlier rounds
                    // stay valid.
                    sources[0].push_back (sourceValues (size, static_cast<int> (k)));
                    sources[1].push_back (sourceValues (size, c.rightSources[k] == nan ? 2 : static_cast<int> (k) + 10));
                    layers[k].source[0] = sources[0][k].data();
                    layers[k].source[1] = c.rightSources[k] == none ? nullptr
                                        : c.rightSources[k] == left ? layers[k].source[0]
                                                                    : sources[1][k].data();
                    layers[k].faded = c.faded[k];
                    // Each layer starts at another point of its fade. Layer 0 begins with r = 1 -
                    // 7/300, about 0.977, a gain of about 0.954; the highest index reached, 9 +
                    // 199 = 208, still leaves r positive.
                    layers[k].fadeIndex = 7 + static_cast<int> (k);
                    layers[k].slope = -1.0f / 300.0f;
                }

                // What the block held: read unless from silence.
                std::vector<float> dst[2] = { sourceValues (size, 20), sourceValues (size, 21) };

                // Any read of the old contents would now carry a NaN into the sums.
                if (fromSilence)
                    for (auto& channel : dst)
                        std::fill (channel.begin(), channel.end(), std::numeric_limits<float>::quiet_NaN());

                // Copied after the fill, so whatever the loop below doesn't compute is expected to
                // stay untouched.
                std::vector<float> expected[2] = { dst[0], dst[1] };
                // Both ranges start at zero, so low can't end above it nor high below it.
                auto low = 0.0f, high = 0.0f, expectedLow = 0.0f, expectedHigh = 0.0f;

                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        auto sum = fromSilence ? 0.0f : expected[ch][static_cast<size_t> (i)];

                        for (const auto& layer : layers)
                        {
                            // A missing source still adds 0.0f. That shows in the bits: a block
                            // value of -0.0 plus 0.0 becomes +0.0, so skipping the layer would
                            // give another result.
                            auto value = layer.source[ch] != nullptr ? layer.source[ch][i] : 0.0f;

                            if (layer.faded)
                            {
                                const auto r = rounded (1.0f + rounded (layer.slope * static_cast<float> (layer.fadeIndex + i)));
                                value = rounded (value * rounded (r * r));
                            }

                            sum = rounded (sum + value);
                        }

                        expected[ch][static_cast<size_t> (i)] = sum;
                        // Comparisons with a NaN are false, so a NaN sum leaves both ends of the
                        // range alone.
                        expectedLow = sum < expectedLow ? sum : expectedLow;
                        expectedHigh = sum > expectedHigh ? sum : expectedHigh;
                    }

                float* const channels[] = { dst[0].data(), dst[1].data() };
                addLayers (channels, c.channels, n, layers.data(), static_cast<int> (count), fromSilence, low, high);

                // Both channels are compared even for mono, where the second must be unchanged,
                // and so is the extra element after the block.
                for (size_t ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < size; ++i)
                        ASSERT_TRUE (sameBits (dst[ch][i], expected[ch][i])) << "channel " << ch << " at " << i << ": " << dst[ch][i] << " for " << expected[ch][i];

                EXPECT_TRUE (sameBits (low, expectedLow)) << low;
                EXPECT_TRUE (sameBits (high, expectedHigh)) << high;
            }
        }
    }
}

TEST (BlockOperations, StoresAroundTheCachesCopyEverySampleAtAnyAlignment)
{
    const auto source = sourceValues (300, 3);

    // Offsets count floats, and 16 floats are 64 bytes: 0 and 16 start on a 64-byte boundary,
    // while the others start off it, with 15 and 17 right beside one.
    for (const size_t offset : std::initializer_list<size_t> { 0, 1, 3, 15, 16, 17 })
        for (const int n : { 0, 1, 15, 16, 17, 31, 64, 100, 257 })
        {
            SCOPED_TRACE (testing::Message() << "offset " << offset << ", " << n << " samples");
            // The furthest write ends at 17 + 257 = 274, well inside the 364 elements.
            alignas (64) float target[300 + 64];
            // The source stays near 0.1 in size, so 9 marks an element nothing was stored to.
            std::fill (std::begin (target), std::end (target), 9.0f);

            storeSamples (target + offset, source.data(), n);
            // Stores are finished before anything is compared.
            finishStores();

            for (size_t i = 0; i < std::size (target); ++i)
            {
                const auto inside = i >= offset && i < offset + static_cast<size_t> (n);
                ASSERT_TRUE (sameBits (target[i], inside ? source[i - offset] : 9.0f)) << i;
            }
        }
}

TEST (BlockOperations, FadesInterpolationsAndDivisionsArePlainExpressions)
{
    const auto values = sourceValues (130, 4);
    const auto n = static_cast<int> (values.size());

    auto faded = values;
    // r passes zero around i = 86, where the index is 97, and then turns negative. Squaring makes
    // the gain rise again, to about 0.196 at i = 129, so no clamping is expected.
    fadeSamples (faded.data(), n, 11, -1.0f / 97.0f);

    std::vector<float> interpolated (100);
    // Positions run from 1.2 * 3 = 3.6 to 1.2 * 102 = 122.4. The last one reads values 122 and
    // 123, so both neighbours always lie inside the 130.
    interpolateInside (values.data(), 1.2f, 3, 100, 0.7f, interpolated.data());

    auto divided = values;
    divideSamples (divided.data(), n, 0.37f);

    for (int i = 0; i < n; ++i)
    {
        const auto r = rounded (1.0f + rounded (-1.0f / 97.0f * static_cast<float> (11 + i)));
        EXPECT_TRUE (sameBits (faded[static_cast<size_t> (i)], rounded (values[static_cast<size_t> (i)] * rounded (r * r)))) << i;
        // A true division: multiplying by the reciprocal of 0.37 may differ in the last bit.
        EXPECT_TRUE (sameBits (divided[static_cast<size_t> (i)], values[static_cast<size_t> (i)] / 0.37f)) << i;
    }

    for (int j = 0; j < 100; ++j)
    {
        const auto x = rounded (0.0f + rounded (1.2f * static_cast<float> (3 + j)));
        const auto k = static_cast<int> (x);
        const auto t = rounded (x - static_cast<float> (k));
        // The precision of each step matters. The left product stays in double, the right one is
        // rounded to float and then widened, and their sum is narrowed before the gain. For j = 0,
        // x is about 3.6, so k = 3 and value 4 weighs about 0.6.
        volatile double left = static_cast<double> (values[static_cast<size_t> (k)]) * (1.0 - static_cast<double> (t));
        const auto right = static_cast<double> (rounded (t * values[static_cast<size_t> (k) + 1]));
        EXPECT_TRUE (sameBits (interpolated[static_cast<size_t> (j)], rounded (static_cast<float> (left + right) * 0.7f))) << j;
    }
}
