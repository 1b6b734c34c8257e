#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

/** One entry of the tag catalogue: a named group of package tags. */
struct TagCollection
{
    int id = 0;                     ///< orders a package's tags
    std::string name;               ///< also its key in the tag document
    std::vector<std::string> tags;  ///< in text order
    juce::Colour colour;            ///< transparent (0) as read; coloured by the asset manager
};
