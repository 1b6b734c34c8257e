#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colour of a section type on the timeline (a ScorePartType, 0 to 5);
    grey for a type outside the table. The box outline and the handles use it
    brighter by 0.22, a hovered erase button brighter by 0.2. */
juce::Colour sectionTypeColour (int type);
