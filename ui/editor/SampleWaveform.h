#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

/**
    A row of thin vertical bars, one every 7 px, showing a buffer of float
    samples of one channel: each bar is the largest absolute sample of its
    share of the buffer (or, with fewer than 2 samples a bar, the sample read
    at its position). Bars grow up from a baseline at 0.84 of the height; a
    value of 1.0 reaches 0.68 of the height above it.

    The view keeps its own copy of the samples (made absolute in place) and
    reduces them on every resize and every new buffer; the bars are cached
    until the next reduction. It takes no mouse clicks: they go to what lies
    below.

    Message thread only.
*/
class SampleWaveform : public juce::Component
{
public:
    SampleWaveform();
    ~SampleWaveform() override;

    /** Copies count samples (the caller keeps its buffer) and reduces them.
        The sample store grows to exactly count when count exceeds its
        capacity; a shorter buffer reuses it. */
    void setSamples (const float* data, size_t count);

    /** The bar colour (white at first). */
    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept { return colour; }

    /** True while at least one sample is stored. */
    bool hasSamples() const noexcept { return sampleCount > 0; }
    size_t getSampleCount() const noexcept { return sampleCount; }
    size_t getSampleCapacity() const noexcept { return samples.capacity; }

    /** The number of bars (the width over 7, at least the last reduction's). */
    size_t getNumPoints() const noexcept { return numPoints; }

    /** The bar values of the last reduction, getNumPoints() of them. */
    const float* getPoints() const noexcept { return points.data.get(); }

    /** Whether the last reduction read the samples at fractional positions
        (fewer than 2 samples a bar) rather than taking maxima. */
    bool isInterpolated() const noexcept { return interpolated; }

    /** Whether the last reduction had samples to show. */
    bool hasDataToDraw() const noexcept { return hasData; }

    static constexpr int barSpacing = 7;
    static constexpr float barThickness = 2.0f;
    static constexpr float baseline = 0.84f;
    static constexpr float amplitudeScale = 1.0f - (1.0f - baseline) * 2.0f;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    /** A heap block whose size is only ever replaced, never resized. */
    struct FloatArray
    {
        std::unique_ptr<float[]> data;
        size_t capacity = 0;

        /** Frees the block and allocates a zero-filled one of size floats. */
        void replace (size_t size);
    };

    void reduce();

    FloatArray samples;
    size_t sampleCount = 0;
    size_t numPoints = 200;
    FloatArray positions;
    FloatArray points;
    bool interpolated = false;
    bool hasData = false;
    juce::Path barPath;
    juce::Colour colour{ 0xffffffff };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleWaveform)
};
