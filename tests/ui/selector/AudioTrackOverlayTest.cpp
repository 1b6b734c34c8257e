/*
 * Checks the progress overlay in two parts: which values setProgress() keeps, read back through
 * getProgress(), and what is painted. The paint test renders the overlay into an off-screen image
 * after each state change and reads two pixels, so it needs no window. The ring needs both playing
 * and a progress above zero, while the dimming stays in either state.
 */
#include "ui/selector/AudioTrackOverlay.h"

#include "support/SelectorFixtures.h"

#include <gtest/gtest.h>

#include <tuple>

TEST (AudioTrackOverlay, ProgressIsClampedAndSmallMovesAreIgnored)
{
    const struct
    {
        float from, to, stored;
    } cases[] = {
        { 0.0f, -0.5f, 0.0f },
        { 0.0f, 1.7f, 1.0f },
        { 0.4f, 0.4008f, 0.4f },
        { 0.4f, 0.4011f, 0.4011f },
        { 0.4f, 0.3989f, 0.3989f },
        { 1.0f, 0.999f, 1.0f },
    };

    // A new overlay for each case keeps the stored value of one from leaking into the next. From
    // 0.4, a move of 0.0008 is dropped, while 0.0011 is taken in either direction.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        AudioTrackOverlay overlay;
        overlay.setProgress (c.from);
        overlay.setProgress (c.to);
        EXPECT_FLOAT_EQ (overlay.getProgress(), c.stored);
    }
}

TEST (AudioTrackOverlay, DrawsTheRingOnlyWhilePlayingWithProgress)
{
    AudioTrackOverlay overlay;
    overlay.setSize (72, 72);
    EXPECT_FALSE (interceptsClicks (overlay));

    const auto ringAndEdge = [&overlay]
    {
        // Twelve o'clock on the ring: x 36, y 36 - (25.2 - 2).
        juce::Image image (juce::Image::ARGB, 72, 72, true);
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, true);
        // The second pixel is 34 below the centre, beyond the 25.2 radius, so it shows the dimming
        // alone.
        return std::make_pair (image.getPixelAt (36, 13), image.getPixelAt (36, 70));
    };

    // Dimming only: black at 0x66 everywhere.
    auto [ring, edge] = ringAndEdge();
    EXPECT_EQ (ring, juce::Colour (0x66000000));
    EXPECT_EQ (edge, juce::Colour (0x66000000));

    overlay.setPlaying (true);
    std::tie (ring, edge) = ringAndEdge();
    EXPECT_EQ (ring, juce::Colour (0x66000000)) << "progress 0 draws no ring";

    overlay.setProgress (0.1f);
    std::tie (ring, edge) = ringAndEdge();
    EXPECT_EQ (ring.getAlpha(), 0xff);
    EXPECT_GT (ring.getBrightness(), 0.95f);
    EXPECT_EQ (edge, juce::Colour (0x66000000)) << "outside the disc";

    overlay.setPlaying (false);
    std::tie (ring, edge) = ringAndEdge();
    EXPECT_EQ (ring, juce::Colour (0x66000000));
}
