/*
 * Compares what stat() finds behind each path rather than the path text, so two different
 * spellings can match. The juce::File overload only rejects empty files before passing its paths
 * on.
 */
#include "SameFile.h"

#include <sys/stat.h>

namespace platform
{
bool isSameFile (const char* a, const char* b)
{
    struct stat infoA
    {
    }, infoB{};
    return a != nullptr && b != nullptr && ::stat (a, &infoA) == 0 && ::stat (b, &infoB) == 0 && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;

    return isSameFile (a.getFullPathName().toRawUTF8(), b.getFullPathName().toRawUTF8());
}
} // namespace platform
