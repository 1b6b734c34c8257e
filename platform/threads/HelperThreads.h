#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

/**
    How many threads a piece of work that parts well (pages to clear, files
    to decode, frames to convert) may take at once, the calling thread among
    them: half the cores, so that the rest of the program and the system go
    on, and never more than 4. Any thread.
*/
namespace platform
{
inline int helperThreadCount()
{
    return std::clamp (juce::SystemStats::getNumCpus() / 2, 1, 4);
}
} // namespace platform
