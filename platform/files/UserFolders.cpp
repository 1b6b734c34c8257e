/*
 * Works out per-user folders from environment variables with fallbacks, and makes or tests folders
 * closed to other users. The config, data and state folders share one lookup: an absolute XDG
 * variable, else a path below homeFolder(), then the application's name. The temporary folder is
 * made first and tested with isPrivateFolder() afterwards, so one that was already there must pass
 * the same test as a new one. The only state kept between calls is the map of fallback temporary
 * folders, guarded by a mutex.
 */
#include "UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform
{
namespace
{
juce::String environment (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

/** An XDG variable holds an absolute path or is to be ignored. */
juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
{
    const auto value = environment (variable);

    if (juce::File::isAbsolutePath (value))
        return juce::File (value);

    return homeFolder().getChildFile (fallbackBelowHome);
}

/** Reads XDG_DESKTOP_DIR="$HOME/..." from user-dirs.dirs. */
juce::File desktopFromUserDirs()
{
    const auto file = xdgFolder ("XDG_CONFIG_HOME", ".config").getChildFile ("user-dirs.dirs");

    if (! file.existsAsFile())
        return {};

    juce::StringArray lines;
    file.readLines (lines);

    for (auto line : lines)
    {
        line = line.trim();

        if (! line.startsWith ("XDG_DESKTOP_DIR="))
            continue;

        // With HOME at /home/user, the line XDG_DESKTOP_DIR="$HOME/Desk" gives $HOME/Desk here,
        // and replacing the five characters of $HOME then gives /home/user/Desk.
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();

        if (value.startsWith ("$HOME"))
            value = homeFolder().getFullPathName() + value.substring (5);

        if (juce::File::isAbsolutePath (value))
            return juce::File (value);
    }

    return {};
}

juce::File temporaryBase()
{
    const auto base = environment ("TMPDIR");

    if (juce::File::isAbsolutePath (base) && juce::File (base).isDirectory())
        return juce::File (base);

    return juce::File ("/tmp");
}

juce::File makeUniqueFolder (const juce::File& base)
{
    // mkdtemp() writes the chosen name over the six X's, so it needs a writable string, and the
    // result is read back from that same string.
    auto pattern = base.getChildFile ("velmora-XXXXXX").getFullPathName().toStdString();

    if (::mkdtemp (pattern.data()) != nullptr)
        return juce::File (juce::String::fromUTF8 (pattern.c_str()));

    return {};
}
} // namespace

juce::File homeFolder()
{
    const auto home = environment ("HOME");

    if (juce::File::isAbsolutePath (home))
        return juce::File (home);

    if (const auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return juce::File (juce::String::fromUTF8 (entry->pw_dir));

    return juce::File ("/");
}

juce::File configFolder()
{
    return xdgFolder ("XDG_CONFIG_HOME", ".config").getChildFile (applicationFolderName);
}

juce::File dataFolder()
{
    return xdgFolder ("XDG_DATA_HOME", ".local/share").getChildFile (applicationFolderName);
}

juce::File stateFolder()
{
    return xdgFolder ("XDG_STATE_HOME", ".local/state").getChildFile (applicationFolderName);
}

juce::File desktopFolder()
{
    // The user-dirs.dirs entry comes first but counts only if its folder exists; otherwise Desktop
    // below the home folder gets its turn.
    for (const auto& candidate : { desktopFromUserDirs(), homeFolder().getChildFile ("Desktop") })
        if (candidate != juce::File() && candidate.isDirectory())
            return candidate;

    return homeFolder();
}

juce::File privateTemporaryFolder()
{
    const auto base = temporaryBase();
    // The result of the mkdir() below is ignored because failing on an existing folder is the
    // usual case after the first run; isPrivateFolder() decides.
    const auto preferred = base.getChildFile ("velmora-" + juce::String (static_cast<int> (::getuid())));

    ::mkdir (preferred.getFullPathName().toRawUTF8(), 0700);

    if (isPrivateFolder (preferred))
        return preferred;

    // The usual name is taken by something we cannot trust. Make a folder of
    // our own once per base folder, so that every caller in this process
    // finds the files the others put there.
    static std::mutex lock;
    // Keyed by base folder because TMPDIR is read again on each call and may have changed.
    static std::map<juce::String, juce::File> fallbacks;

    const std::lock_guard<std::mutex> guard (lock);
    auto& fallback = fallbacks[base.getFullPathName()];

    // The stored folder is tested again in case it was deleted or changed since. A failed attempt
    // stores an invalid file, so the next call tries again.
    if (fallback == juce::File() || ! isPrivateFolder (fallback))
        fallback = makeUniqueFolder (base);

    return fallback;
}

bool makePrivateFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;

    const auto path = folder.getFullPathName();
    // Missing parents are made from the top down by recursion. The root folder is its own parent,
    // which ends the climb.
    const auto parent = folder.getParentDirectory();

    // mkdir's mode passes through the umask, which only takes bits away:
    // 0700 stays 0700 under any umask.
    if (parent != folder && ! parent.exists())
        makePrivateFolder (parent);

    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno == EEXIST)
    {
        struct stat info {};

        // lstat() looks at a link itself, so a link fails S_ISDIR and is not changed. Mode 0755
        // leaves 0055 under the mask and is narrowed; 0700 leaves 0.
        if (::lstat (path.toRawUTF8(), &info) == 0
            && S_ISDIR (info.st_mode)
            && info.st_uid == ::getuid()
            && (info.st_mode & 0077) != 0)
            ::chmod (path.toRawUTF8(), 0700);
    }

    return folder.isDirectory();
}

bool isPrivateFolder (const juce::File& folder)
{
    struct stat info {};

    if (folder == juce::File() || ::lstat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // The mask covers the group and other bits: 0750 leaves 0050 and fails, while 0500 passes.
    return S_ISDIR (info.st_mode)
        && info.st_uid == ::getuid()
        && (info.st_mode & 0077) == 0;
}

bool fileExists (const juce::File& file)
{
    return file != juce::File() && fileExists (file.getFullPathName().toRawUTF8());
}

bool fileExists (const char* path)
{
    struct stat info {};
    return path != nullptr && ::stat (path, &info) == 0 && S_ISREG (info.st_mode);
}

bool folderExists (const juce::File& folder)
{
    return folder.isDirectory();
}
} // namespace platform
