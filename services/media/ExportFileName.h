#pragma once

#include <juce_core/juce_core.h>

/** The file name an export proposes: the video's file name without its
    extension (cut at the last dot only when that dot is not the name's
    first character), " - ", the package's name, "." and the extension, e.g.
    "beach - Summer Pop.mp4" for /clips/beach.mp4. The extension is given
    without its dot ("wav", "mp4"). Any thread. */
juce::String proposedExportFileName (const juce::File& video, const juce::String& packageName, const juce::String& extension);
