#pragma once

#include <juce_core/juce_core.h>

/**
    Per-user folders of the Linux build, after the XDG base-directory
    conventions. Each call reads the environment afresh, so tests can point
    HOME, XDG_* and TMPDIR at folders of their own. Nothing here creates a
    folder except privateTemporaryFolder() and makePrivateFolder(). Any
    thread.
*/
namespace platform
{
/** The application's name, the leaf of its per-user folders. */
inline constexpr const char* applicationFolderName = "Velmora";

/** The user's home folder ($HOME, else the password database's entry). */
juce::File homeFolder();

/** $XDG_CONFIG_HOME/Velmora, else ~/.config/Velmora: the settings file. */
juce::File configFolder();

/** $XDG_DATA_HOME/Velmora, else ~/.local/share/Velmora: the asset store and
    the logs. */
juce::File dataFolder();

/** $XDG_STATE_HOME/Velmora, else ~/.local/state/Velmora: what the program
    keeps about its running, where no runtime folder is at hand. */
juce::File stateFolder();

/** The user's desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs, else
    ~/Desktop); the home folder when that does not exist. */
juce::File desktopFolder();

/** A folder only this user can enter, under $TMPDIR (else /tmp), created
    with mode 0700 on first use: "velmora-<uid>", or a fresh unique folder
    when that name is taken by something unsafe (another owner, a link, wider
    permissions). Returns an invalid juce::File when nothing can be created. */
juce::File privateTemporaryFolder();

/** Makes folder, and any missing folder above it, with mode 0700 whatever
    the process's umask, so that no other user can enter the program's own
    folders or plant files in them. A folder of this user's that is already
    there with wider permissions (made by an earlier version, or under a
    permissive umask) is narrowed to 0700; anything else already there (a
    link, another user's folder) is left as it is. True when folder is a
    folder (or a link to one) afterwards. */
bool makePrivateFolder (const juce::File& folder);

/** True for a folder (not a link to one) owned by this user that no one
    else may enter, list or change (mode 0700 or narrower). */
bool isPrivateFolder (const juce::File& folder);

/** True for an existing regular file (or a link to one). A folder, named
    pipe, device or socket is not one: reading a pipe or a device as media
    would block or never end. */
bool fileExists (const juce::File& file);

/** The same for a UTF-8 path, as the media functions take them. */
bool fileExists (const char* path);

/** True for an existing folder (or a link to one). */
bool folderExists (const juce::File& folder);
} // namespace platform
