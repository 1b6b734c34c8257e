#pragma once

#include <juce_core/juce_core.h>

/** Names of project files as the save dialog proposes and takes them. */
namespace projectFileNames
{
/** The extension written to every project file, with its full stop. */
inline constexpr const char* extension = ".zelq";

/** The name the save dialog proposes: the video's file name without its
    extension, then ".zelq". A name that only starts with a full stop keeps
    it (".mp4" gives ".mp4.zelq"); a full stop in a folder name is not an
    extension. An empty file gives ".zelq". */
juce::String defaultNameFor (const juce::File& videoFile);

/** The file a chosen save target is written to: the target itself when its
    name already ends in ".zelq" (in any case), otherwise the target with
    ".zelq" appended, so that a name typed without the extension ("film",
    "take.2") is found again by the open dialog, which lists only project
    files. An empty file stays empty. */
juce::File withProjectExtension (const juce::File& chosen);
} // namespace projectFileNames
