/*
 * Keeps the settings in one properties object, with the recent-project list beside it as a string
 * array. The constructor loads that list from numbered keys. Later changes update the properties
 * and end in save(), which writes the file and then restricts its mode, while the getters answer
 * from memory.
 */
#include "AppSettings.h"

#include "platform/files/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String mailKey ("mail");
const juce::String passwordKey ("password");
const juce::String recentProjectKey ("recentProjects");
const juce::String recentCountKey ("recentProjectsCount");
const juce::String fileChooserKey ("fileChooser_");

juce::PropertiesFile::Options makeOptions (const juce::String& appName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = appName;
    options.filenameSuffix = ".settings";
    options.folderName = appName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}
} // namespace

AppSettings::AppSettings (juce::String appName)
{
    // The framework's own Linux location would be ~/<folderName>; the
    // settings belong in the XDG configuration folder instead.
    const auto folder = platform::configFolder();
    // Done first, so that the folder is there and private before a save puts the password in it.
    platform::makePrivateFolder (folder);

    properties = std::make_unique<juce::PropertiesFile> (folder.getChildFile (appName + ".settings"),
                                                         makeOptions (appName));

    // Saved later: on a first start the file's writing (and its flush to
    // the disk) would hold up the window.
    properties->setValue ("appName", appName);

    const auto count = properties->getIntValue (recentCountKey, 0);

    // Keys count from 1, so a count of 3 reads recentProjects1 to recentProjects3. Repeated texts
    // are dropped, which can leave the list shorter than the stored count; a count of 0 reads
    // nothing.
    for (int i = 1; i <= count; ++i)
        recentProjects.addIfNotAlreadyThere (properties->getValue (recentProjectKey + juce::String (i)));
}

AppSettings::~AppSettings()
{
    save();
}

void AppSettings::saveChanges()
{
    save();
}

void AppSettings::setCredentials (juce::String mail, juce::String password)
{
    properties->setValue (mailKey, mail);
    properties->setValue (passwordKey, password);
    save();
}

juce::String AppSettings::getMail() const
{
    return properties->getValue (mailKey);
}

juce::String AppSettings::getPassword() const
{
    return properties->getValue (passwordKey);
}

void AppSettings::addRecentProject (juce::URL projectUrl)
{
    // The URL's parameters are included (true), so URLs that differ only in those are separate
    // entries.
    const auto text = projectUrl.toString (true);
    const auto existing = recentProjects.indexOf (text);

    // Moving keeps the size: adding C to A, B, C gives C, A, B. Inserting makes the list one
    // longer, and the loop below then trims the oldest.
    if (existing >= 0)
        recentProjects.move (existing, 0);
    else
        recentProjects.insert (0, text);

    // A loop, not a single removal, because the constructor loads as many entries as the stored
    // count says, which may be more than the limit.
    while (recentProjects.size() > maxRecentProjects)
        recentProjects.remove (recentProjects.size() - 1);

    saveRecentProjects();
}

void AppSettings::saveRecentProjects()
{
    for (int i = 0; i < recentProjects.size(); ++i)
        properties->setValue (recentProjectKey + juce::String (i + 1), recentProjects[i]);

    properties->setValue (recentCountKey, recentProjects.size());
    save();
}

juce::StringArray AppSettings::getRecentProjects() const
{
    return recentProjects;
}

void AppSettings::setLastFolder (juce::String key, juce::String folder)
{
    properties->setValue (fileChooserKey + key, folder);
    save();
}

juce::String AppSettings::getLastFolder (juce::String key, juce::String defaultFolder) const
{
    const auto stored = properties->getValue (fileChooserKey + key);
    return stored.isNotEmpty() ? stored : defaultFolder;
}

juce::File AppSettings::getFile() const
{
    return properties->getFile();
}

void AppSettings::save()
{
    properties->saveIfNeeded();

    // Every save replaces the file with a fresh temporary one, so the mode is
    // set again each time.
    const auto file = properties->getFile();

    // The file may not be there yet if nothing could be written.
    if (file.existsAsFile())
        ::chmod (file.getFullPathName().toRawUTF8(), 0600);
}
