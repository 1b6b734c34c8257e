#pragma once

#include <juce_core/juce_core.h>

/** The file name an export proposes: the video's file name without its
    extension (cut at the last dot only when that dot is not the name's
    first character), " - ", the package's name, "." and the extension, e.g.
    "beach - Summer Pop.mp4" for /clips/beach.mp4. The extension is given
    without its dot ("wav", "mp4"). Any thread. */
juce::String proposedExportFileName (const juce::File& video, const juce::String& packageName, const juce::String& extension);

/** The text of a failed export's box. It starts with a sentence that says
    what failed, naming the destination's file name ("Video file export
    failed: "beach.mp4" could not be written."); when a file stood at the
    destination before, a second sentence says that it is untouched (the
    exports replace a file only once the new one is complete); the failure's
    own text (FFmpeg's, for a video) follows after a blank line when it is
    not empty. kind is "Video" or "Audio". Any thread. */
juce::String exportFailureText (const juce::String& kind, const juce::File& destination, bool earlierFileKept,
                                const juce::String& detail);
