#pragma once

#include "app/commands/MenuBar.h"
#include "app/pages/LoginPage.h"
#include "app/pages/OnBoardingPage.h"
#include "app/pages/PlayerPage.h"
#include "model/audio/AudioKernel.h"
#include "model/project/ProjectDataController.h"
#include "platform/desktop/RefreshOnReturn.h"
#include "services/assets/AssetManager.h"
#include "services/files/AppSettings.h"
#include "services/files/ProjectFile.h"
#include "services/files/RememberingFileChooser.h"
#include "services/web/Server.h"
#include "services/web/UserAccount.h"
#include "ui/look/CustomLookAndFeel.h"
#include "ui/look/MenuBarLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

namespace detail
{
/** Holds the main component's audio device manager, so that it exists
    before the audio-app part that is given it. */
struct AudioDeviceHolder
{
    juce::AudioDeviceManager audioDeviceManager;
};
} // namespace detail

/**
    The content of the main window and the owner of every long-lived object:
    the audio kernel, the asset manager, the project, the settings, the
    signed-in user and the three pages.

    It shows one page at a time: the sign-in page first, the onboarding page
    after a sign-in, the editor page for good once the onboarding has
    finished (a failed catalogue check, or a pass without a usable package,
    goes back to the sign-in). The editor page is made, the output device
    opened and a first start's settings written, after the sign-in page has
    first been painted (in a later turn of the message loop), or at the
    sign-in when nothing was painted, so that the window shows at once; the editor page is also made when something asks
    for it first. It is the audio source of the output device
    (the kernel mixes), watches the default output device, toggles full
    screen on Ctrl+F, hands the project's dirty flag to the native window,
    and keeps a project named before the editor is ready until it is.

    Without any audio device the program runs silently; the device watch then
    finds no name and opens nothing.

    Threads:
    - Message thread: construction, destruction, page switches, the timer,
      keys, the delegate calls (but see assetCheckFailed) and the menus.
    - Audio device thread: prepareToPlay, getNextAudioBlock and
      releaseResources, which only call the kernel.
    - assetCheckFailed arrives on the onboarding page's worker; it only
      posts the switch back (through a SafePointer).
    Destruction stops the audio first, then the pages (which join their
    workers) go before the services they use.
*/
class MainComponent final
    : private detail::AudioDeviceHolder
    , public juce::AudioAppComponent
    , public PlayerPageDelegate
    , public OnBoardingPageDelegate
    , public LoginPageDelegate
    , public MenuBar
    , private juce::Timer
    , public juce::KeyListener
    , public ProjectDataControllerDelegate
{
public:
    /** How a main component is set up; the defaults are the program's,
        except for the crash hook. */
    struct Options
    {
        /** Installs the crash hook that writes a backtrace to the log. Only
            the application does this: the framework's handler ends the
            process and replaces the sanitizers' reports. */
        bool installCrashHook = false;

        /** The service client; null for the process's own (Server::getInstance()).
            Not owned; must outlive the component. */
        Server* server = nullptr;

        /** Where the asset manager sends catalogue problems; null for its own
            alert boxes. Not owned. */
        AlertBase* alertTarget = nullptr;

        /** Opens the default output device. */
        bool openAudioDevice = true;

        /** The audio device type to use ("ALSA", "JACK"); empty, or a type
            without any output device, for the framework's default. */
        juce::String audioDeviceType;

        /** Makes every file dialog of the program, the editor page's
            included; empty for the native dialogs. Tests hand in dialogs
            that they answer themselves. */
        ChooserFactory chooserFactory;
    };

    /** The program's setup: see Options. */
    MainComponent();
    explicit MainComponent (Options options);
    ~MainComponent() override;

    //==============================================================================
    /** Opens a project file: kept as the pending project while the editor is
        not ready, opened once it is (and at once from then on). */
    void openProject (const juce::URL& projectUrl);

    /** The quit check: calls back with true when the application may end.
        Without a loaded video it answers true at once; otherwise it runs
        confirmSaveChanges and delivers the answer in a later turn of the
        message loop (or never, while the question is open). */
    void confirmQuit (std::function<void (bool)> callback);

    /** Before the project is left (new project, another project, quit):
        when the history holds at least two entries and the project is
        dirty, asks "Save changes before closing?" ("Save", "Don't Save",
        "Cancel"). Calls back with true when the caller may go on (nothing to
        save, saved, or not to be saved) and false when it must stay
        (cancelled, or a save that failed or found no file). While the
        question is open, further requests are dropped unanswered. */
    void confirmSaveChanges (std::function<void (bool)> callback);

    /** Whether the editor page shows a loaded video. */
    bool isVideoLoaded() const;

    /** What the "Quit" command does once the quit check says yes: the
        application's quit by default; tests put their own. */
    std::function<void()> quitApplication;

    /** True once the editor page has been shown. */
    bool isEditorReady() const noexcept { return editorReady; }

    /** True once the editor page has been made (it is made after the first
        paint, or when first needed). */
    bool hasEditorPage() const noexcept { return playerPage != nullptr; }

    /** Gives the keyboard focus to the page shown now: the editor page, or
        the sign-in page's field the user types into next. What the main
        window does when it gets the focus back and nothing of its content
        holds it. */
    void focusCurrentPage();

    /** Starts, on threads of their own, what the first paint of the page
        shown needs at the content's present size (its pictures scaled),
        unless it is on its way already: the component calls it once it
        has its first size, and the main window once its size is final,
        before it shows. */
    void prepareToShow();

    /** True once the content has been painted for the first time. */
    bool hasBeenPainted() const noexcept { return painted; }

    /** The project to open once the editor is ready (empty when none). */
    const juce::URL& getPendingProjectUrl() const noexcept { return pendingProjectUrl; }

    //==============================================================================
    /** Page switches (message thread). */
    void showOnBoardingPage();
    void returnToLoginPage (int loginErrorCase);

    //==============================================================================
    // LoginPageDelegate
    void loggedIn() override;

    // OnBoardingPageDelegate
    void onBoardingFinished (ProjectDataController* controller) override;
    void assetCheckFailed() override;
    void noPackageAvailable() override;

    // PlayerPageDelegate and MenuBar
    void saveRequested() override;
    juce::KeyPressMappingSet* getKeyMappings() override;

    //==============================================================================
    // MenuBar: project files
    bool saveProject (const juce::URL& projectUrl) override;
    void requestOpenProject (const juce::URL& projectUrl) override;
    void saveProjectAs (SaveCallback callback, bool makeCurrent) override;
    AppSettings* getSettings() override   { return &settings; }

    // MenuBar: the commands
    void undo() override;
    void redo() override;
    void quit() override;
    void newProject() override;
    void showExportPopUp() override;
    void exportAudio() override;
    void exportVideo() override;
    void dismissPopUp() override;
    void addSection() override;
    void removeSection() override;
    void reshuffleSection() override;
    void toggleBrandMelody() override;
    void importVideo() override;
    void selectVevirAzidavav() override;
    void openSnapshots() override;
    void openHistory() override;
    void takeSnapshot() override;
    void openVolume (int track) override;
    void playPause() override;
    void stop() override;

    /** The new project of "New Project" once the question allows it: no
        current file, playback stopped, a default project naming the first
        package of the list (the selection stays when the list is empty),
        one "NewProject" history entry. */
    void resetToNewProject();

    // ProjectDataControllerDelegate
    void dirtyChanged (bool dirty) override;

    // KeyListener: Ctrl+F toggles full screen; the editor page's own keys
    // that arrive from outside the page go to it.
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    //==============================================================================
    // AudioSource (audio device thread)
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;
    void releaseResources() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** After the first paint of the window's content, posts the rest of the
        start (finishStart). */
    void paintOverChildren (juce::Graphics&) override;

    /** The device watch: reopens the output when the default device's name
        changes, once the start has opened it. */
    void timerCallback() override;

    //==============================================================================
    // The owned objects, for the application's commands and for tests.
    LoginPage& getLoginPage() noexcept                          { return *loginPage; }
    OnBoardingPage& getOnBoardingPage() noexcept                { return *onBoardingPage; }
    PlayerPage& getPlayerPage()                                 { return editorPage(); }
    AudioKernel& getAudioKernel() noexcept                      { return *audioKernel; }
    AssetManager& getAssetManager() noexcept                    { return *assetManager; }
    ProjectDataController& getProjectDataController() noexcept  { return *projectDataController; }
    UserAccount& getUserAccount() noexcept                      { return userAccount; }
    Server& getServer() noexcept                                { return *server; }
    const juce::String& getLastOutputDeviceName() const noexcept { return lastOutputDeviceName; }

    /** The number of output channels asked of the device. */
    static constexpr int outputChannelCount = 2;

private:
    //==============================================================================
    void openAudio();
    juce::String currentDefaultOutputName() const;

    /** What the sign-in page does not need: the settings of a first start
        written, the output device opened (when the options say so) and the
        editor page made. Once. */
    void finishStart();

    /** The editor page, made on the first call. */
    PlayerPage& editorPage();

    /** Where a project opens once the editor is ready. */
    void openProjectInEditor (const juce::URL& projectUrl);

    /** What the shell does with each outcome of opening a project (also
        after a retrieved video). */
    void handleOpenResult (ProjectOpenResult result, const juce::URL& projectUrl);

    /** The answer of the missing-video box: "Retrieve video" opens the
        video dialog, "Cancel" does nothing. */
    void chooseMissingVideo (bool retrieve);

    /** Writes the chosen video into the project file kept by the failed
        open, then opens the project again. */
    void retrieveVideo (const juce::URL& videoUrl);

    /** After undo or redo moved: playback stopped, the restored project's
        package named and its video loaded without a history entry. */
    void showRestoredProject();

    void showSaveFailure (const juce::URL& projectUrl);

    const Options options;
    Server* const server;

    CustomLookAndFeel lookAndFeel;
    MenuBarLookAndFeel menuBarLookAndFeel;

    // Destroyed in reverse: the asset manager first, so that its downloads
    // stop while the onboarding page still receives their reports; then the
    // pages; then what the pages use. The destructor joins the pages' workers
    // before any of these go.
    UserAccount userAccount;
    AppSettings settings { "Velmora" };
    std::unique_ptr<AudioKernel> audioKernel;
    std::unique_ptr<ProjectDataController> projectDataController;
    std::unique_ptr<LoginPage> loginPage;
    std::unique_ptr<PlayerPage> playerPage;
    std::unique_ptr<OnBoardingPage> onBoardingPage;
    std::unique_ptr<RememberingFileChooser> missingVideoChooser;
    std::unique_ptr<AssetManager> assetManager;

    juce::String lastOutputDeviceName;
    bool editorReady = false;
    bool editorPagePosted = false;
    bool painted = false;
    bool audioStarted = false;
    juce::URL pendingProjectUrl;

    // True while "Save changes before closing?" waits for its answer.
    bool saveQuestionOpen = false;

    // The document and file of an open whose video was missing, kept for the
    // answer of the missing-video box.
    nlohmann::json missingVideoDocument;
    juce::URL missingVideoProjectUrl;

    // The window, restored after being minimised, drawn anew with what lies
    // under the pointer now (a section under it when the window went keeps
    // no hover look).
    platform::RefreshOnReturn refreshOnReturn { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

/** The crash hook: the crashing thread's backtrace into the log, and the
    files being written that must not stay (platform::UnfinishedFile).
    Async-signal-safe. */
void onCrash (void*);
