#include "AudioFormats.h"

namespace
{
// Registering inside the constructor puts it under the thread-safe
// initialisation of the function-local static below.
struct BasicAudioFormats : public juce::AudioFormatManager
{
    BasicAudioFormats()   { registerBasicFormats(); }
};
} // namespace

juce::AudioFormatManager& getAudioFormatManager()
{
    static BasicAudioFormats manager;
    return manager;
}
