/*
 * Builds two texts for exports by plain joining, a proposed file name and a failure message,
 * without touching the disk.
 */
#include "ExportFileName.h"

juce::String proposedExportFileName (const juce::File& video, const juce::String& packageName, const juce::String& extension)
{
    // Only the last extension goes: "a.b.mp4" with "Mix" and "wav" gives "a.b - Mix.wav".
    return video.getFileNameWithoutExtension() + " - " + packageName + "." + extension;
}

juce::String exportFailureText (const juce::String& kind, const juce::File& destination, bool earlierFileKept,
                                const juce::String& detail)
{
    auto text = kind + " file export failed: \"" + destination.getFileName() + "\" could not be written.";

    if (earlierFileKept)
        text << " The file that was already there is untouched.";

    if (detail.isNotEmpty())
        text += "\n\n" + detail;

    return text;
}
