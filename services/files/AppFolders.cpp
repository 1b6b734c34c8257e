/*
 * Works out two folder paths lazily and keeps them as UTF-8 strings, where an empty string means
 * not worked out yet. The assets path is built on the application folder's, and one mutex guards
 * both strings.
 */
#include "AppFolders.h"

#include "platform/files/UserFolders.h"

AppFolders& AppFolders::getInstance()
{
    static AppFolders folders;
    return folders;
}

const std::string& AppFolders::getAppDataFolder()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (appDataFolder.empty())
    {
        const auto folder = platform::dataFolder();
        ensureFolderExists (folder);
        appDataFolder = folder.getFullPathName().toStdString();
    }

    return appDataFolder;
}

const std::string& AppFolders::getAssetsFolder()
{
    // Fetched before the guard is taken: getAppDataFolder() locks the same mutex, which is not
    // recursive, so calling it under the guard would deadlock.
    const auto appFolder = juce::File (juce::String::fromUTF8 (getAppDataFolder().c_str()));
    const std::lock_guard<std::mutex> guard (lock);

    if (assetsFolder.empty())
    {
        const auto folder = appFolder.getChildFile ("Assets");
        ensureFolderExists (folder);
        assetsFolder = folder.getFullPathName().toStdString();
    }

    return assetsFolder;
}

juce::File AppFolders::getAppDataDirectory()
{
    return juce::File (juce::String::fromUTF8 (getAppDataFolder().c_str()));
}

void AppFolders::forgetPaths()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Both go together, since a kept assets path would still point into the old application
    // folder.
    appDataFolder.clear();
    assetsFolder.clear();
}

bool ensureFolderExists (juce::File folder)
{
    // Made, or narrowed when already there, so that whatever the umask no
    // other user can plant files in the store.
    return platform::makePrivateFolder (folder) || (folder.getFullPathName().isNotEmpty() && folder.exists());
}
