#include "ExportFileName.h"

juce::String proposedExportFileName (const juce::File& video, const juce::String& packageName, const juce::String& extension)
{
    return video.getFileNameWithoutExtension() + " - " + packageName + "." + extension;
}
