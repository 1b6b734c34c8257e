#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
/** True when both paths name one existing file system object, by device and
    inode: also through links, "..", another mount of the same folder or a
    second hard link. False when either does not exist. Paths are UTF-8.
    Any thread. */
bool isSameFile (const char* a, const char* b);

/** The same for two juce::Files. */
bool isSameFile (const juce::File& a, const juce::File& b);
} // namespace platform
