/*
 * Checks how a buffer of samples is reduced to bar heights and drawn. A bar takes 7 px of the
 * width, so 1400 px give 200 bars. A bar's value is the largest magnitude in its window, or a
 * blend of two neighbouring magnitudes when there are too few samples. The points depend on both
 * the samples and the size, and a resize alone rebuilds them from the component's own copy. The
 * strip that sets such a waveform under a caption is checked last.
 */
#include "ui/editor/SampleWaveform.h"
#include "ui/editor/ScoreWaveform.h"

#include "support/AppLook.h"
#include "support/Gallery.h"
#include "support/LookTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<float> pointsOf (const SampleWaveform& waveform)
{
    // The two pointers act as a range, so the caller gets a copy that later changes to the
    // waveform do not touch.
    return { waveform.getPoints(), waveform.getPoints() + waveform.getNumPoints() };
}

juce::Image paintWaveform (SampleWaveform& waveform)
{
    return looktest::paint (waveform.getWidth(), waveform.getHeight(), [&] (juce::Graphics& g)
                            { waveform.paint (g); });
}
} // namespace

TEST (SampleWaveform, EachBarIsTheLargestMagnitudeOfItsWindow)
{
    // 1000 samples over 1400 px: 200 bars of 5 samples each. Every window
    // holds one peak at a position that moves through the window, negative
    // on odd bars.
    std::vector<float> samples (1000, 0.001f);

    // Bar 7 has its peak at sample 5 * 7 + 2 = 37 with the value -8 / 200 = -0.04, and must read
    // 0.04. The smallest peak, 0.005 in bar 0, still stands above the 0.001 around it.
    for (size_t i = 0; i < 200; ++i)
        samples[5 * i + i % 5] = (i % 2 == 0 ? 1.0f : -1.0f) * (float) (i + 1) / 200.0f;

    SampleWaveform waveform;
    waveform.setSize (1400, 100);
    waveform.setSamples (samples.data(), samples.size());

    ASSERT_EQ (waveform.getNumPoints(), 200u);
    EXPECT_FALSE (waveform.isInterpolated());
    EXPECT_TRUE (waveform.hasDataToDraw());

    const auto points = pointsOf (waveform);

    for (size_t i = 0; i < 200; ++i)
        ASSERT_FLOAT_EQ (points[i], (float) (i + 1) / 200.0f) << "bar " << i;
}

TEST (SampleWaveform, FewSamplesAreReadBetweenNeighbours)
{
    // 300 samples over 1400 px: 1.5 samples a bar.
    std::vector<float> samples (300);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2 == 0 ? 1.0f : -1.0f) * (float) i / 300.0f;

    SampleWaveform waveform;
    waveform.setSize (1400, 100);
    waveform.setSamples (samples.data(), samples.size());

    // Bar b reads at position 1.5 * b: bar 1 between samples 1 and 2, bar 2 exactly on sample 3,
    // bar 199 at 298.5. The signs alternate, so the magnitudes must be taken before blending: the
    // signed samples 1 and 2 would average 0.5 / 300, not 1.5 / 300.
    EXPECT_TRUE (waveform.isInterpolated());
    const auto points = pointsOf (waveform);
    EXPECT_FLOAT_EQ (points[0], 0.0f);
    EXPECT_FLOAT_EQ (points[1], (1.0f + 2.0f) / 2.0f / 300.0f); // halfway between |x1| and |x2|
    EXPECT_FLOAT_EQ (points[2], 3.0f / 300.0f);
    EXPECT_FLOAT_EQ (points[199], (298.0f + 299.0f) / 2.0f / 300.0f);
}

TEST (SampleWaveform, BarsStandOnTheBaselineAtTheirValues)
{
    // 100 bars of 4 samples over 700 x 100: bar i is 7i px from the left,
    // from y 84 up by 68 x its value.
    const float values[] = { 1.0f, 0.5f, 0.25f, 0.0f };
    std::vector<float> samples;

    // The peak is the second of each four samples and negative, so a bar rises only if magnitudes
    // are used.
    for (int i = 0; i < 100; ++i)
        for (int k = 0; k < 4; ++k)
            samples.push_back (k == 1 ? -values[i % 4] : 0.0f);

    SampleWaveform waveform;
    waveform.setSize (700, 100);
    waveform.setColour (juce::Colour (0xff00ff00));
    waveform.setSamples (samples.data(), samples.size());
    const auto image = paintWaveform (waveform);
    const auto green = looktest::isNear (juce::Colour (0xff00ff00), 40);

    // Eight bars show each of the four values twice.
    for (int bar = 4; bar < 12; ++bar)
    {
        SCOPED_TRACE (bar);
        const auto x = 7 * bar;
        // For 0.5 the top is 84 - 34 = 50, so the pixel at y 52 is green and the one at 47 is
        // empty. For 0 the top is the baseline itself, and only the empty pixels are checked.
        const auto top = 84.0f - 68.0f * values[bar % 4];

        if (values[bar % 4] > 0.0f)
        {
            EXPECT_TRUE (green (image.getPixelAt (x, (int) top + 2)));
            EXPECT_TRUE (green (image.getPixelAt (x, 82)));
        }

        EXPECT_EQ (image.getPixelAt (x, (int) top - 3).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (x + 3, 80).getAlpha(), 0); // the gap between bars
        EXPECT_EQ (image.getPixelAt (x, 90).getAlpha(), 0);     // nothing under the baseline
    }
}

TEST (SampleWaveform, NarrowOrEmptyViewsDrawNothing)
{
    std::vector<float> samples (1000, 0.5f);

    SampleWaveform waveform;
    // Narrower than one 7 px bar, so there are no points. The samples are kept all the same:
    // widening the view below is enough to make them drawable.
    waveform.setSize (6, 100);
    waveform.setSamples (samples.data(), samples.size());
    EXPECT_EQ (waveform.getNumPoints(), 0u);
    EXPECT_FALSE (waveform.hasDataToDraw());

    waveform.setSize (700, 100);
    EXPECT_TRUE (waveform.hasDataToDraw());
    waveform.setSamples (nullptr, 0);
    EXPECT_FALSE (waveform.hasDataToDraw());
    EXPECT_FALSE (waveform.hasSamples());
    EXPECT_EQ (looktest::countPixels (paintWaveform (waveform), { 0, 0, 700, 100 },
                                      [] (juce::Colour c)
                                      { return c.getAlpha() != 0; }),
               0);
}

TEST (SampleWaveform, TheSampleStoreGrowsToExactlyTheLongestBuffer)
{
    SampleWaveform waveform;
    waveform.setSize (1400, 100);
    // The store has this room before it is given samples. It grows for 4321 and keeps that size
    // for the 100 that follow, so the count, not the capacity, tells how many samples are valid.
    EXPECT_EQ (waveform.getSampleCapacity(), 4000u);

    std::vector<float> longer (4321, 0.25f);
    waveform.setSamples (longer.data(), longer.size());
    EXPECT_EQ (waveform.getSampleCapacity(), 4321u);

    std::vector<float> shorter (100, -0.75f);
    waveform.setSamples (shorter.data(), shorter.size());
    EXPECT_EQ (waveform.getSampleCapacity(), 4321u);
    EXPECT_EQ (waveform.getSampleCount(), 100u);
    EXPECT_FLOAT_EQ (pointsOf (waveform)[10], 0.75f);

    // The caller's buffer is copied, not kept.
    shorter.assign (shorter.size(), 0.0f);
    // The resize rebuilds the points after the caller's buffer was zeroed, so 0.75 can come only
    // from the copy.
    waveform.setSize (700, 100);
    EXPECT_FLOAT_EQ (pointsOf (waveform)[10], 0.75f);
}

TEST (SampleWaveform, LongBuffersAreReducedWithinTheirEnd)
{
    // Over 2^24 samples single-precision window starts round up: with this
    // count the last window would start at 19,900,004 and read one sample
    // past the end of the store (which is exactly this long), a read the
    // sanitizer build sees.
    const size_t count = 20'000'003;
    std::vector<float> samples (count, 0.0f);
    // A bar covers about 100,000 samples here. This peak, at index 20,000,001, must show in bar
    // 199 and leave bar 198 at zero.
    samples[count - 2] = -0.5f;

    SampleWaveform waveform;
    waveform.setSize (1400, 100);
    waveform.setSamples (samples.data(), samples.size());

    EXPECT_EQ (waveform.getSampleCapacity(), count);
    const auto points = pointsOf (waveform);
    EXPECT_FLOAT_EQ (points[199], 0.5f);
    EXPECT_FLOAT_EQ (points[198], 0.0f);
}

TEST (ScoreWaveform, CaptionOnlyWithSoundAndTheStripLayout)
{
    const ScopedAppLook appLook;
    ScoreWaveform strip;
    strip.setSize (1000, 60);

    EXPECT_EQ (strip.captionLabel.getText(), "Original audio");
    EXPECT_FALSE (strip.captionLabel.isVisible());
    // The waveform gets what is left under the top 24 px: 60 - 24 = 36.
    EXPECT_EQ (strip.waveform.getBounds(), juce::Rectangle<int> (0, 24, 1000, 36));
    EXPECT_EQ (strip.captionLabel.getBounds(), juce::Rectangle<int> (22, 6, 1000, 24));
    EXPECT_EQ (strip.waveform.getColour(), juce::Colour (0xff959abd));

    std::vector<float> sound (44100);

    for (size_t i = 0; i < sound.size(); ++i)
        sound[i] = (float) std::sin ((double) i * 0.05) * (float) (0.2 + 0.8 * (double) i / 44100.0);

    strip.setSamples (sound.data(), sound.size());
    EXPECT_TRUE (strip.captionLabel.isVisible());

    const auto image = gallery::saveComponent ("ScoreWaveform", strip);
    // At y 4 the pixel is above both the caption and the waveform, so it shows the strip's own
    // background.
    EXPECT_TRUE (looktest::colourNear (image.getPixelAt (500, 4), juce::Colour (0xff161827)));

    // A count of zero means no sound, even with a valid pointer.
    strip.setSamples (sound.data(), 0);
    EXPECT_FALSE (strip.captionLabel.isVisible());

    // Clicks go through the strip to the timeline below.
    bool self = true, children = true;
    // Both flags start true, so the checks fail if the call leaves them unchanged.
    strip.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}
