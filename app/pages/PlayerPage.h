#pragma once

#include "app/pages/Page.h"

class AppSettings;
class ProjectDataController;
class Server;
struct UserAccount;

/** What the editor page asks of the main component. Message thread. */
class PlayerPageDelegate
{
public:
    virtual ~PlayerPageDelegate() = default;

    /** The page's "Save Project" button. */
    virtual void saveRequested() = 0;

    /** The application's command key mappings, for the page's pop-ups. */
    virtual juce::KeyPressMappingSet* getKeyMappings() = 0;
};

/**
    The editor page, as far as the start-up needs it: it shows the selected
    package's name and accepts the project's video.

    Message thread only.
*/
class PlayerPage : public Page
{
public:
    /** None of the pointers is owned; all outlive the page. */
    PlayerPage (PlayerPageDelegate* delegateToUse,
                AssetManager* assetManagerToUse,
                AudioKernel* audioKernelToUse,
                ProjectDataController* projectDataControllerToUse,
                Server* serverToUse,
                AppSettings* settingsToUse,
                UserAccount* userAccountToUse);
    ~PlayerPage() override;

    /** Shows the asset manager's selected package's name ("" without one). */
    void showPackageName();

    /** Loads the project's video and records the history entry of the
        occasion when recordHistory is set: "LoadProject" for a project
        load, else "SelectVideo" with a video and "NewProject" without one.
        A video file that is missing stops the load before the entry. */
    void loadProjectVideo (bool isProjectLoad, bool recordHistory);

    /** Stops the music (and the video, where it is). */
    void stopPlayback();

    /** Whether a video is loaded. */
    bool hasVideo() const;

    /** The package name on show. */
    juce::String getPackageName() const;

    void resized() override;

private:
    //==============================================================================
    PlayerPageDelegate* const delegate;
    ProjectDataController* const projectDataController;
    Server* const server;
    AppSettings* const settings;
    UserAccount* const userAccount;

    juce::Label packageName;
    juce::String loadedVideo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerPage)
};
