#pragma once

#include <juce_core/juce_core.h>

/** The file a save dialog's choice is written to: the chosen file itself
    when its name already ends in extension (given with its full stop, e.g.
    ".mp4"; compared in any case), otherwise the chosen file with extension
    appended, so that a name typed without it ("film", "take.2") still gets
    the format the dialog writes. A full stop in a folder name is not an
    extension. An empty file stays empty. Any thread. */
juce::File withFileExtension (const juce::File& chosen, const juce::String& extension);
