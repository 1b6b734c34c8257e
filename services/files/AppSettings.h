#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/**
    The application's persistent settings: the mail and password of the last
    successful sign-in, the ten most recent project files and the folder last
    used by each file dialog.

    One properties file, "<appName>.settings" in the per-user configuration
    folder (platform::configFolder()), kept in the framework's compressed
    binary form and saved after every change. Because it holds the password,
    the folder is made readable by its owner only (0700) and the file is given
    mode 0600 after every save.

    Keys: "appName", "mail", "password", "recentProjects" + n (n from 1),
    "recentProjectsCount" and "fileChooser_" + a dialog's key. Every value is
    stored as text; keys are case-sensitive.

    Threads: setCredentials() may run on a worker thread (the sign-in); every
    other call belongs to the message thread. Stores and saves go through the
    properties file's own lock; the recent list is used on the message thread
    only.
*/
class AppSettings final
{
public:
    /** Opens (or starts) the settings file named after appName, stores
        "appName" and loads the recent-project list. A missing or unreadable
        file gives empty settings. Writes nothing: a first start's "appName"
        is saved by saveChanges(), the next change or the destructor. */
    explicit AppSettings (juce::String appName);

    /** Saves anything not yet written. */
    ~AppSettings();

    /** Saves anything not yet written (the "appName" of a first start). */
    void saveChanges();

    /** Stores "mail", then "password", then saves. Any thread. */
    void setCredentials (juce::String mail, juce::String password);

    /** The stored "mail", "" when absent. */
    juce::String getMail() const;

    /** The stored "password", "" when absent. */
    juce::String getPassword() const;

    /** Puts the URL's text at the front of the recent list (an equal entry is
        moved there, others keep their order), keeps at most ten entries and
        saves the list. */
    void addRecentProject (juce::URL projectUrl);

    /** Writes "recentProjects" 1..n and "recentProjectsCount", then saves.
        Numbered keys above the count are left in the file; the count alone
        bounds what is read back. */
    void saveRecentProjects();

    /** A copy of the recent project URL texts, most recent first. */
    juce::StringArray getRecentProjects() const;

    /** Stores "fileChooser_" + key = folder path, then saves. */
    void setLastFolder (juce::String key, juce::String folder);

    /** The folder stored for the dialog key, or defaultFolder when nothing
        (or an empty text) is stored. */
    juce::String getLastFolder (juce::String key, juce::String defaultFolder) const;

    /** The settings file's location. */
    juce::File getFile() const;

    /** The most entries the recent list keeps. */
    static constexpr int maxRecentProjects = 10;

private:
    //==============================================================================
    void save();

    std::unique_ptr<juce::PropertiesFile> properties;
    juce::StringArray recentProjects;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettings)
};
