/*
 * Turns a path into a comparable identity with a single stat call; a path that cannot be looked up
 * gives the default identity, whose size of -1 makes exists() false.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace platform
{
FileIdentity fileIdentity (const juce::File& file)
{
    struct stat info {};

    // An empty File has no path to ask about. Every failure, be it a missing file or a directory
    // that may not be searched, gives the same identity, so two missing files compare equal. A
    // directory passes, since stat succeeds on it too.
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    FileIdentity identity;
    identity.device = static_cast<uint64_t> (info.st_dev);
    identity.inode = static_cast<uint64_t> (info.st_ino);
    identity.size = static_cast<int64_t> (info.st_size);
    // The seconds are widened to 64 bits before the multiplication so that the product fits: 2 s
    // and 5 ns give 2000000005. Two writes within one second can thus still differ, as finely as
    // the file system keeps its times.
    identity.modifiedNanoseconds = static_cast<int64_t> (info.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t> (info.st_mtim.tv_nsec);
    return identity;
}
} // namespace platform
