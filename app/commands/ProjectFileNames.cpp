#include "app/commands/ProjectFileNames.h"

namespace projectFileNames
{
juce::String defaultNameFor (const juce::File& videoFile)
{
    return videoFile.getFileNameWithoutExtension() + extension;
}

juce::File withProjectExtension (const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.getFileName().endsWithIgnoreCase (extension))
        return chosen;

    return chosen.getSiblingFile (chosen.getFileName() + extension);
}
} // namespace projectFileNames
