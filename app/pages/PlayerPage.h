#pragma once

#include "app/pages/Page.h"
#include "model/audio/AudioKernel.h"
#include "model/project/Score.h"
#include "model/project/Section.h"
#include "services/files/RememberingFileChooser.h"
#include "services/media/VideoExportTask.h"
#include "ui/editor/VideoPlayerComponent.h"
#include "ui/look/IconButtonLookAndFeel.h"
#include "ui/popups/PopUpLauncher.h"
#include "ui/widgets/BlackOverlay.h"
#include "ui/widgets/FlashOverlay.h"

#include <memory>
#include <vector>

class AppSettings;
class Package;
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

    /** The application's command key mappings (may be null), for the page's
        pop-ups. */
    virtual juce::KeyPressMappingSet* getKeyMappings() = 0;
};

/**
    The editor page: the video player with its timeline, section lanes and
    waveforms, the history and snapshot buttons above it, the veil behind the
    package selector and the snapshot flash over everything.

    Every edit of the music made on this page goes through here: the page
    halts playback, changes the project of the ProjectDataController and asks
    the AudioKernel to arrange and render the music again; when the kernel
    reports the new track (trackChanged), the waveforms are refreshed and the
    edit is recorded in the history. The page also imports videos (their
    sound extracted into the private "source.wav"), rebuilds the song for a
    new video length or tempo, and exports the music as a WAV file or the
    video with the music as an MP4 file.

    The work is split by concern over PlayerPage.cpp (structure, delegate
    wiring, keys), PlayerPageEdits.cpp (section edits and the song rebuild),
    PlayerPageImport.cpp (video import and sound extraction),
    PlayerPageExport.cpp (exports), PlayerPagePopUps.cpp (pop-ups) and
    PlayerPageSelector.cpp (package choice and previews).

    Threads: everything runs on the message thread, the kernel's reports
    included. The one other thread is the video export's worker, owned by
    exportTask: it works on copies taken before it starts, writes the video
    player's progress atomic, and its results come back posted to the
    message thread through a weak reference, so they never reach a page that
    is gone. The destructor stops and joins it and takes the page off the
    kernel's delegate.
*/
class PlayerPage
    : public Page
    , public VideoPlayerComponentDelegate
    , public AudioKernelDelegate
    , public juce::KeyListener
{
public:
    /** What tests may replace; each empty entry is the application's own. */
    struct Parts
    {
        /** The component that shows the video (the Linux video component by
            default). */
        std::unique_ptr<VideoBackend> videoBackend;

        /** The three file dialogs (the application's dialog kinds by
            default). */
        std::unique_ptr<RememberingFileChooser> exportAudioChooser, exportVideoChooser, videoFileChooser;
    };

    /** None of the pointers is owned; all outlive the page. */
    PlayerPage (PlayerPageDelegate* delegateToUse,
                AssetManager* assetManagerToUse,
                AudioKernel* audioKernelToUse,
                ProjectDataController* controllerToUse,
                Server* serverToUse,
                AppSettings* settingsToUse,
                UserAccount* userAccountToUse,
                Parts parts = {});
    ~PlayerPage() override;

    //==============================================================================
    // Edits that pop-ups, keys and commands ask for (the section's own page
    // operations; each halts playback and renders the music again).

    /** Fills the section's part again and renders; records "Reshuffle". The
        video moves to the section's start. */
    virtual void reshuffleSection (Section* section);

    /** Switches the section's brand melody; records "ChangeUseTheme". An
        unchanged value does nothing. */
    virtual void setSectionUsesTheme (bool usesTheme, Section* section);

    /** Changes the section's type and fills its part for it; records
        "ChangeSectionType". An unchanged type does nothing. */
    virtual void setSectionType (int type, Section* section);

    /** Plays (or stops) the preview of a package. */
    virtual void previewPackage (Package* package);

    /** Makes the package the project's and rebuilds the song for it. */
    virtual void selectPackage (Package* package);

    //==============================================================================
    // Operations of the main component and the commands

    /** Stops the music and pauses the video. */
    void stopPlayback();

    /** Shows the selected package's name on the media selector. */
    void showPackageName();

    /** Loads the project's video and rebuilds sound, sections and music for
        it. isProjectLoad: the sections and the arrangement come from a
        stored or restored state and keep their bars, beats and parts;
        recordHistory: the rebuild records a history entry. */
    void loadProjectVideo (bool isProjectLoad, bool recordHistory);

    /** Removes the view's section at once (the last one is never removed)
        and renders; records "RemoveSection". */
    void removeSection (SectionView* view);

    void openHistoryPopUp (bool keepTab, bool snapshotsTab);
    void openSnapshotPopUp();

    /** Ask for a destination, then export the music as a WAV file or the
        video with the music as an MP4 file. Nothing without a video. A name
        chosen without the format's extension gets it (".wav", ".mp4"); a
        failed export's box says what failed, whether an earlier file at the
        destination is untouched (always, when there was one), then the
        cause. */
    void chooseAudioExportFile();
    void chooseVideoExportFile();

    //==============================================================================
    // VideoPlayerComponentDelegate
    void importVideoRequested() override;
    void vevirAzidavavRequested() override;
    void exportRequested() override;
    void saveProjectRequested() override;
    void playbackStateChanged (bool playing, float seconds) override;
    void removeSectionRequested (SectionView* view, bool askFirst) override;
    void sectionsChanged (bool moved) override;
    void sectionCountChanged (bool added) override;
    void stopPreview() override;
    void sectionClicked (SectionView* view) override;
    void volumeButtonClicked (int track, juce::Component* button) override;

    // AudioKernelDelegate
    void trackChanged (int trackIndex, int historyEvent) override;

    // juce::KeyListener (the page listens to its own keys)
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    VideoPlayerComponent& getVideoPlayer() noexcept { return *videoPlayer; }
    juce::DrawableButton& getHistoryButton() noexcept { return *historyButton; }
    juce::DrawableButton& getSnapshotButton() noexcept { return *snapshotButton; }
    FlashOverlay& getFlashOverlay() noexcept { return *flashOverlay; }
    BlackOverlay& getBlackOverlay() noexcept { return *blackOverlay; }

    /** The call-out box open now (a pop-up's or the selector's), or null. */
    juce::Component* getOpenCallOut() const noexcept;

    //==============================================================================
    // Pop-ups (PlayerPagePopUps.cpp)

    /** Closes the open pop-up's box, if any: what every command does first.
        The pop-up goes (and runs its close hook) on a later turn of the
        message loop. */
    void dismissPopUp();

    /** The package name the media selector shows. */
    juce::String getPackageName() const;

    /** Whether a video is loaded. */
    bool hasVideo() const;

    /** True while a video export runs. */
    bool isExportingVideo() const noexcept { return exportTask->isRunning(); }

    /** The title of the box that says a video's own sound could not be
        extracted. */
    static constexpr const char* soundUnavailableTitle = "The video's sound is not available";

    /** The title of the box that asks before an export replaces a file the
        dialog did not ask about. */
    static constexpr const char* replaceFileTitle = "Replace the file?";

    /** The text shown when a video export is asked for while one runs. */
    static constexpr const char* exportRunningText = "A video export is already running. Please wait until it has finished.";

    //==============================================================================
    // The package selector. vevirAzidavavRequested halts playback and opens
    // it over the dimmed page, closing any other box; nothing while one is
    // open or while the page is not showing. A preview plays until its
    // button is pressed again, another starts, the video plays, a package is
    // chosen or the selector closes.

    /** The size the selector asks for; its box shrinks to the display's work
        area where that does not fit. */
    static constexpr int selectorWidth = 960;
    static constexpr int selectorHeight = 800;

    /** True from the selector's opening until its pop-up is deleted. */
    bool isSelectorOpen() const noexcept { return selectorOpen; }

    /** Where the selector's box goes, in screen coordinates: the pop-up of
        contentSize centred on the page (20 px above its centre) with the
        box's border around it, moved inside workArea as far as it fits. */
    static juce::Rectangle<int> selectorBoxBounds (juce::Rectangle<int> pageOnScreen, juce::Point<int> contentSize,
                                                   int border, juce::Rectangle<int> workArea) noexcept;

protected:
    //==============================================================================
    /** The music-playing flag off, then the video paused (its position and
        the Play/Pause icon kept): the first step of every edit. */
    void haltPlayback();

    /** Re-times the sections to the video's length or the package's tempo,
        then updates the music in place or replaces it (see the .cpp). */
    void rebuildSong (bool retime, bool rescale, int historyEvent, bool newSong);

    /** Moves the video (later, on the message loop) to the section's start. */
    void seekToSection (const Section& section);

    /** Makes the video the project's and loads it, as the dialog and a drop
        do; a video that cannot be loaded (the player's box says why) leaves
        the project's video and the one shown as they were. */
    void importVideo (const juce::URL& url);

    /** The completion of loadProjectVideo: extracts the video's sound into
        sourceAudioFile() and rebuilds the song. When the video has a sound
        track that cannot be extracted, the rest goes on without it and, for
        a load that records history (an import, an opened project), a box
        titled soundUnavailableTitle says so and why. */
    void extractSourceAudio (const juce::URL& url, bool isProjectLoad, bool recordHistory);

    /** The box of a video whose own sound could not be extracted: the
        video's name, that it is shown without its sound, then the cause. */
    void showSoundUnavailable (const juce::File& video, const juce::String& cause);

    /** Writes the music as a WAV file (24-bit, the song's rate); false
        without music or when the file cannot be written. */
    bool writeWav (const juce::File& file);

    void exportAudio (const juce::File& chosen, const juce::URL& url);
    void startVideoExport (const juce::File& chosen, const juce::URL& url);
    void writeAudioExport (const juce::File& file);
    void beginVideoExport (const juce::File& file);

    /** Calls write with the chosen file, extension added when its name
        lacks it. When that added extension names a file that exists (the
        dialog's overwrite question was about the name as typed), an
        asynchronous box titled replaceFileTitle asks first: "Replace" writes,
        "Cancel" does nothing. */
    void withExportFile (const juce::File& chosen, const char* extension, std::function<void (const juce::File&)> write);
    void reportVideoExport (const VideoExportTask::Outcome& outcome);

    /** Shows a pop-up in a call-out box pointing at anchor, one box at a
        time. */
    void showPopUp (std::unique_ptr<PopUpBase> content, juce::Component* anchor, int height, std::function<void()> onClose);

    /** Closes the box of that pop-up when it is the open one; a pop-up
        already on its way out leaves a newer box alone. */
    void closePopUp (juce::Component* popUp);

    /** Stores a snapshot of the current history entry, when there is one to
        copy (an opened project whose video failed to load has none). */
    void takeSnapshot (const juce::String& name, juce::Colour colour);

    /** The selected package's tempo, or 0 without a package. */
    double selectedTempo() const noexcept;

    /** The selector's close hook: the veil goes, the preview stops, and the
        page takes the keys again when no other box has come. */
    void selectorClosed();

    /** Stops the preview and empties the preview song, which may render
        from previewScore again (on a new output rate) as long as it exists. */
    void dropPreview();

    /** The section of the project with that id, or null. */
    Section* findSection (int id) const;

    PlayerPageDelegate* const delegate;
    ProjectDataController* const controller;
    std::unique_ptr<RememberingFileChooser> exportAudioChooser;
    std::unique_ptr<RememberingFileChooser> exportVideoChooser;
    std::unique_ptr<RememberingFileChooser> videoFileChooser;
    AppSettings* const settings;
    bool selectorOpen = false;
    std::unique_ptr<BlackOverlay> blackOverlay;
    std::unique_ptr<FlashOverlay> flashOverlay;
    std::unique_ptr<juce::DrawableButton> historyButton;
    std::unique_ptr<juce::DrawableButton> snapshotButton;
    IconButtonLookAndFeel iconButtonLookAndFeel;
    std::vector<Section> previewSections;
    Score previewScore;
    Package* previewedPackage = nullptr;
    Server* const server;
    UserAccount* const userAccount;
    std::unique_ptr<VideoPlayerComponent> videoPlayer;

    /** The pop-ups' boxes (one at a time) and the selector's own box. */
    PopUpLauncher popUps;
    juce::Component::SafePointer<juce::Component> selectorCallOut;

    /** Set when the kernel reports new content of track 1 during a song
        rebuild: without it, the rebuild loaded no sound. */
    bool sourceSoundLoaded = false;

    /** Declared after the video player, whose progress it writes: destroyed
        (and joined) first. */
    std::unique_ptr<VideoExportTask> exportTask;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerPage)
};
