#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

/** What lies at a path, the link itself rather than what it points to, told
    apart well enough to show any change to it: its kind and mode, inode and
    owner, then a link's target, a file's bytes or a
    folder's entries with theirs. "nothing" when nothing lies there. */
inline std::string describePath (const juce::File& file)
{
    struct stat status {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return "nothing";

    auto text = "mode " + std::to_string (status.st_mode) + ", inode " + std::to_string (status.st_ino) + ", owner "
                + std::to_string (status.st_uid);

    if (S_ISLNK (status.st_mode))
    {
        char target[4096] {};
        const auto size = ::readlink (file.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);
        text += " -> " + std::string (target, static_cast<size_t> (std::max<ssize_t> (0, size)));
    }
    else if (S_ISREG (status.st_mode))
    {
        text += ": " + file.loadFileAsString().toStdString();
    }
    else if (S_ISDIR (status.st_mode))
    {
        for (const auto& child : file.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            text += " [" + child.getFileName().toStdString() + ": " + describePath (child) + "]";
    }

    return text;
}

/** The permission bits of what lies at a path (a link itself), or -1 when
    nothing does. */
inline int permissionsAt (const juce::File& file)
{
    struct stat status {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &status) == 0 ? static_cast<int> (status.st_mode & 07777) : -1;
}
