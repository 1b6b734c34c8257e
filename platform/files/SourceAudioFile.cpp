/*
 * Asks for the folder anew on each call and creates no file itself.
 */
#include "SourceAudioFile.h"

#include "platform/files/UserFolders.h"

juce::File sourceAudioFile()
{
    const auto folder = platform::privateTemporaryFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("source.wav");
}
