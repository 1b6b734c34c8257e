#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The process-wide audio format manager, with the framework's basic formats
    registered (WAV as the default, AIFF, FLAC, Ogg Vorbis and MP3 on this
    build). Created on the first call, from any thread; racing first calls
    are safe and register each format once. Afterwards only read. */
juce::AudioFormatManager& getAudioFormatManager();
