#pragma once

#include <juce_core/juce_core.h>

/** The file the imported video's sound is extracted into and the music song
    reads it from: "source.wav" in the user's private temporary folder
    (platform::privateTemporaryFolder). An invalid juce::File when that folder
    cannot be created. Any thread. */
juce::File sourceAudioFile();
