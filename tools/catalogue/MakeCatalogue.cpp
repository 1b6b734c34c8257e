// Writes the generated test catalogue into the folder given on the command
// line (see TestCatalogue.h for what it holds).

#include "TestCatalogue.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmora_make_catalogue OUTPUT_FOLDER" << std::endl;
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto result = writeTestCatalogue (folder);

    if (result.failed())
    {
        std::cerr << "velmora_make_catalogue: " << result.getErrorMessage() << std::endl;
        return 1;
    }

    juce::int64 bytes = 0;
    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        bytes += entry.getFileSize();
        ++count;
    }

    std::cout << "wrote " << count << " files, " << bytes / 1024 << " KiB, into " << folder.getFullPathName() << std::endl;
    return 0;
}
