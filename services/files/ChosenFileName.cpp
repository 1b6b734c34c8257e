/*
 * Tests only the file name's ending and appends rather than replaces, so "take.2" becomes
 * "take.2.mp4".
 */
#include "ChosenFileName.h"

juce::File withFileExtension (const juce::File& chosen, const juce::String& extension)
{
    if (chosen == juce::File() || chosen.getFileName().endsWithIgnoreCase (extension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + extension);
}
