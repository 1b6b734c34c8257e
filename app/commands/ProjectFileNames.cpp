/*
 * Builds the proposed name from the video's name, and leaves completing a chosen name to the
 * shared withFileExtension().
 */
#include "app/commands/ProjectFileNames.h"

#include "services/files/ChosenFileName.h"

namespace projectFileNames
{
juce::String defaultNameFor (const juce::File& videoFile)
{
    return videoFile.getFileNameWithoutExtension() + extension;
}

juce::File withProjectExtension (const juce::File& chosen)
{
    return withFileExtension (chosen, extension);
}
} // namespace projectFileNames
