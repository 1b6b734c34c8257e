#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The colours of the dark theme. Equal values are kept as separate names:
    each names a role, and roles may part ways. */
namespace Palette
{
inline const juce::Colour background       { 0xff0c0d16 };
inline const juce::Colour windowBackground { 0xff0c0d16 };
inline const juce::Colour panel            { 0xff161827 };
inline const juce::Colour outline          { 0xff262945 };
inline const juce::Colour outlineDark      = outline.darker (0.5f); // 0xff191b2e
inline const juce::Colour secondaryText    { 0xff959abd };
inline const juce::Colour dimText          { 0xff5f5f5f };
inline const juce::Colour text             { 0xffffffff };
inline const juce::Colour pageBackground   { 0xff0c0d16 };
inline const juce::Colour surface          { 0xff161827 };
inline const juce::Colour caption          { 0xff959abd };
} // namespace Palette

/** Fixed colours of the views that are not roles of the theme. */
namespace FixedColours
{
inline const juce::Colour accent   { 0xff3339ec };
inline const juce::Colour playhead { 0xffdc0048 };
inline const juce::Colour debugOutline { 0xffffa500 };
} // namespace FixedColours
