#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

/** True when every channel of two colours differs by at most `tolerance`:
    images store premultiplied pixels and the rasteriser may leave a
    straight edge a shade short of full cover, so a translucent colour reads
    back off by a step or two. */
inline bool isNearColour (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };
    return near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
           && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue());
}
