#include "FileReplacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

namespace
{
timespec currentTime()
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return now;
}

/** Taken while the program starts: a temporary last changed before it cannot
    belong to a write of this process. */
const timespec processStartTime = currentTime();

bool isBefore (const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

/** Linux follows at most 40 links in one path; so do we. */
constexpr int maximumLinks = 40;

juce::String temporaryPrefix (const juce::File& target)
{
    return "." + target.getFileNameWithoutExtension() + "_temp";
}

bool syncPath (const juce::File& file, int flags)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), flags | O_CLOEXEC);

    if (fd < 0)
        return false;

    const bool synced = ::fsync (fd) == 0;
    ::close (fd);
    return synced;
}
} // namespace

//==============================================================================
juce::File followLinks (const juce::File& file)
{
    auto current = file;

    for (int hops = 0; hops < maximumLinks; ++hops)
    {
        struct stat info {};

        if (::lstat (current.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return current;

        char buffer[4096];
        const auto length = ::readlink (current.getFullPathName().toRawUTF8(), buffer, sizeof (buffer) - 1);

        if (length <= 0)
            return file;

        const auto linkText = juce::String::fromUTF8 (buffer, static_cast<int> (length));

        // A relative link is relative to the folder the link sits in, as the
        // kernel reads it (that folder itself resolved first).
        const auto folder = current.getParentDirectory();
        char* resolvedFolder = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr);
        const auto base = resolvedFolder != nullptr ? juce::File (juce::String::fromUTF8 (resolvedFolder)) : folder;
        ::free (resolvedFolder);

        current = juce::File::isAbsolutePath (linkText) ? juce::File (linkText) : base.getChildFile (linkText);
    }

    return file;
}

bool isTemporaryNameFor (const juce::String& fileName, const juce::File& target)
{
    const auto prefix = temporaryPrefix (target);
    const auto extension = target.getFileExtension();

    if (! fileName.startsWith (prefix) || ! fileName.endsWith (extension)
        || fileName.length() <= prefix.length() + extension.length())
        return false;

    const auto digits = fileName.substring (prefix.length(), fileName.length() - extension.length());
    return digits.containsOnly ("0123456789abcdef");
}

int removeStaleTemporaries (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    auto* directory = ::opendir (folder.getFullPathName().toRawUTF8());

    if (directory == nullptr)
        return 0;

    int removed = 0;

    while (const auto* entry = ::readdir (directory))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);

        if (! isTemporaryNameFor (name, target))
            continue;

        // Regular files only, never what a link points to; and only those no
        // write of this process can be busy with.
        struct stat info {};

        if (::fstatat (::dirfd (directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG (info.st_mode) && isBefore (info.st_mtim, processStartTime)
            && ::unlinkat (::dirfd (directory), entry->d_name, 0) == 0)
            ++removed;
    }

    ::closedir (directory);
    return removed;
}

//==============================================================================
FileReplacement::FileReplacement (const juce::File& targetToReplace)
    : target (followLinks (targetToReplace))
{
    if (target == juce::File() || target.isDirectory())
        return;

    removeStaleTemporaries (target);

    struct stat previous {};
    const bool hadPrevious = ::stat (target.getFullPathName().toRawUTF8(), &previous) == 0;

    const auto folder = target.getParentDirectory();
    const auto prefix = temporaryPrefix (target);
    const auto extension = target.getFileExtension();

    for (int attempt = 0; attempt < 16 && ! ready; ++attempt)
    {
        const auto candidate = folder.getChildFile (prefix + juce::String::toHexString (static_cast<juce::uint32> (std::random_device{}())) + extension);

        // Private while written (nobody else reads a private project through
        // its temporary, and the owner can write it even when the previous
        // file was read-only); commit() gives it the previous file's bits.
        const int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               hadPrevious ? S_IRUSR | S_IWUSR : 0666);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return;
        }

        ::close (fd);
        temporary = candidate;
        ready = true;

        if (hadPrevious)
            previousMode = static_cast<int> (previous.st_mode & 0777);
    }
}

FileReplacement::~FileReplacement()
{
    if (! committed && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

bool FileReplacement::commit (juce::int64 expectedSize)
{
    if (! ready || committed)
        return false;

    if (expectedSize >= 0 && temporary.getSize() != expectedSize)
        return false;

    // Best effort: a file system without permissions (a FAT stick) may
    // refuse, and that must not cost the user the save.
    if (previousMode >= 0)
        ::chmod (temporary.getFullPathName().toRawUTF8(), static_cast<mode_t> (previousMode));

    if (! syncPath (temporary, O_RDONLY)
        || ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return false;

    committed = true;

    // The new name itself reaches the disk with the folder.
    syncPath (target.getParentDirectory(), O_RDONLY | O_DIRECTORY);
    return true;
}
