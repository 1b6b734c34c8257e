/*
 * Turns a sample buffer into bar heights and draws them as one filled path. setSamples stores a
 * copy and calls resized, which runs reduce and empties the path; the next paint builds the path
 * again from the reduced points and keeps it for later paints. A change to the samples or the
 * width must therefore go through resized, while a new colour needs a repaint alone.
 */
#include "SampleWaveform.h"

#include "model/audio/VectorOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr size_t initialSampleCapacity = 4000;

/** The vector routines take int lengths: longer buffers go in pieces. */
constexpr size_t largestPiece = (size_t) std::numeric_limits<int>::max();

void makeAbsolute (float* data, size_t count)
{
    for (size_t done = 0; done < count;)
    {
        const auto piece = std::min (count - done, largestPiece);
        vectorAbs (data + done, data + done, (int) piece);
        done += piece;
    }
}

// Expects absolute values: the result starts at 0, which is also the answer for an empty range.
float largestOf (const float* data, size_t count)
{
    auto result = 0.0f;

    for (size_t done = 0; done < count;)
    {
        const auto piece = std::min (count - done, largestPiece);
        auto pieceMax = result;
        vectorMax (data + done, &pieceMax, (int) piece);
        result = std::max (result, pieceMax);
        done += piece;
    }

    return result;
}
} // namespace

void SampleWaveform::FloatArray::replace (size_t size)
{
    // The old block goes first, so that both never take up memory together. Its contents are lost
    // and the caller has to refill the new one.
    data.reset();
    data = std::make_unique<float[]> (size);
    capacity = size;
    vectorZero (data.get(), (int) std::min (size, largestPiece));
}

SampleWaveform::SampleWaveform()
{
    setInterceptsMouseClicks (false, true);

    samples.replace (initialSampleCapacity);
    positions.replace (numPoints);
    points.replace (numPoints);
}

SampleWaveform::~SampleWaveform() = default;

void SampleWaveform::setSamples (const float* data, size_t count)
{
    // Null data counts as an empty buffer, whatever count says.
    if (data == nullptr)
        count = 0;

    if (count > samples.capacity)
        samples.replace (count);

    if (count > 0)
        std::copy (data, data + count, samples.data.get());

    sampleCount = count;
    resized();
}

void SampleWaveform::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

//==============================================================================
void SampleWaveform::resized()
{
    reduce();
    barPath.clear();
    repaint();
}

void SampleWaveform::reduce()
{
    const auto newCount = (size_t) ((float) getWidth() / (float) barSpacing);

    // Both arrays hold at least numPoints floats at all times: they start at 200 and are replaced
    // here whenever the bar count grows. A narrower view keeps its larger blocks, so capacity may
    // exceed numPoints.
    if (newCount > numPoints)
    {
        if (positions.capacity != newCount)
            positions.replace (newCount);

        if (points.capacity != newCount)
            points.replace (newCount);
    }

    numPoints = newCount;

    if (numPoints == 0)
        return;

    if (sampleCount == 0)
    {
        std::fill (points.data.get(), points.data.get() + points.capacity, 0.0f);
        hasData = false;
        return;
    }

    hasData = true;
    auto* absolute = samples.data.get();
    // Safe to repeat on the same store: after a second resize the values are already absolute and
    // stay as they are.
    makeAbsolute (absolute, sampleCount);

    const auto step = (double) sampleCount / (double) numPoints;

    for (size_t i = 0; i < numPoints; ++i)
        positions.data[i] = (float) (step * (double) i);

    // At 700 px there are 100 bars: 1000 samples give a step of 10, and bar 3 takes the maximum of
    // samples 30 to 39. With 150 samples the step is 1.5 and the bars are interpolated instead.
    if (step >= 2.0)
    {
        interpolated = false;

        // Window starts in whole numbers, not from the single-precision
        // positions: past 2^24 samples those round up, and a window could
        // reach beyond the buffer. Each window also stops at the end. (The
        // product cannot overflow: a bar is 7 px and a stored sample 4 bytes.)
        const auto window = (size_t) step;

        for (size_t i = 0; i < numPoints; ++i)
        {
            const auto start = (size_t) ((uint64_t) i * (uint64_t) sampleCount / (uint64_t) numPoints);
            const auto length = std::min (window, sampleCount - start);
            points.data[i] = largestOf (absolute + start, length);
        }
    }
    else
    {
        interpolated = true;
        linearInterpolateRamp (0.0, step, absolute, sampleCount, points.data.get(), numPoints);
    }
}

void SampleWaveform::paint (juce::Graphics& g)
{
    if (! hasData)
        return;

    const auto height = (float) getHeight();
    // y grows downwards, so a bar's top is base minus its height. At 100 px the baseline is at 84
    // and a value of 0.5 reaches up 34 px, to 50.
    const auto base = height * baseline;
    const auto amplitude = amplitudeScale * height;

    if (barPath.isEmpty())
    {
        barPath.startNewSubPath (0.0f, base);

        for (size_t i = 0; i < numPoints; ++i)
        {
            const auto x = (float) (barSpacing * i);
            barPath.addLineSegment ({ x, base, x, base - amplitude * points.data[i] }, barThickness);
        }
    }

    // A path with nothing but its start point still counts as empty, which is the case when the
    // view is too narrow for a bar.
    if (barPath.isEmpty() || g.getClipBounds().isEmpty())
        return;

    g.setColour (colour);
    g.fillPath (barPath);
}
