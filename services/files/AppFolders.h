#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <string>

/**
    The per-user application folder and its "Assets" child, where the asset
    store lives. On Linux the application folder is the XDG data folder
    (platform::dataFolder(), i.e. $XDG_DATA_HOME/Velmora); the settings file
    lives apart, in the XDG config folder (see AppSettings).

    Each path is worked out, and its folder created when missing, on its first
    request and then kept for the rest of the run (a folder deleted later is
    not made again). Any thread.
*/
class AppFolders final
{
public:
    /** The process-wide object, built on first use. */
    static AppFolders& getInstance();

    /** Full path of the application folder (UTF-8). */
    const std::string& getAppDataFolder();

    /** Full path of its "Assets" child (UTF-8); creates the application
        folder as well when needed. */
    const std::string& getAssetsFolder();

    /** The application folder as a file. */
    juce::File getAppDataDirectory();

    /** Forgets the paths worked out so far, so that the next request works
        them out again from the environment (the tests give each case a home
        of its own). Only while no path given out earlier is in use. */
    void forgetPaths();

private:
    //==============================================================================
    AppFolders() = default;

    std::mutex lock;
    std::string appDataFolder;
    std::string assetsFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppFolders)
};

/** Creates the folder (with its parents) when nothing exists there, with
    mode 0700 whatever the umask, and narrows a folder of this user's that is
    already there to 0700 (see platform::makePrivateFolder); false only when
    nothing is there afterwards. */
bool ensureFolderExists (juce::File folder);
