#include "SectionTypeColour.h"

#include <array>

juce::Colour sectionTypeColour (int type)
{
    static constexpr std::array<juce::uint32, 6> colours{
        0xff4e2bde, // Start
        0xff1d9965, // Build Up
        0xffd66f24, // Climax
        0xff119191, // Build Down
        0xffc644a3, // Sonic Logo
        0xffb89a15, // Silence
    };

    if (type < 0 || type >= (int) colours.size())
        return juce::Colour (0xff808080);

    return juce::Colour (colours[(size_t) type]);
}
