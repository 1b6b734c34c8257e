#pragma once

#include "app/pages/Page.h"
#include "services/assets/AssetManager.h"
#include "ui/widgets/AnimatedProgressBar.h"
#include "ui/widgets/LoadingLabel.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ProjectDataController;
struct UserAccount;

/** What the onboarding page reports to the main component. */
class OnBoardingPageDelegate
{
public:
    virtual ~OnBoardingPageDelegate() = default;

    /** The pass is over and a package is selected: time for the editor.
        Message thread, once per pass. */
    virtual void onBoardingFinished (ProjectDataController* projectDataController) = 0;

    /** The catalogue check failed (no answer from the service). Called on
        the page's worker thread: the receiver only posts. */
    virtual void assetCheckFailed() = 0;

    /** The pass ended without a usable package; the page has told the user.
        Message thread. */
    virtual void noPackageAvailable() = 0;
};

/**
    The page between the sign-in and the editor: it compares the asset store
    with the service's catalogue, brings the store up to date through the
    AssetManager and then hands over to the editor with the selected package.

    A pass starts with startAssetCheck(). The catalogue check runs on a worker
    thread; from its result the page goes on at once (nothing missing),
    downloads at once (fewer than ten complete packs) or asks "New assets
    available." first. While files download the status line and the progress
    bar follow the asset manager's reports, and Skip appears once ten packs
    are complete. Every road ends in the asset manager's validation and one
    assetsReady; a super user is then told which files are corrupted or
    missing, and finish() hands over once. A pass that leaves no usable
    package tells the user and goes back to the sign-in instead.

    Status line of each AssetLoadState (text, animated dots):
    Checking "Checking for new music content to import" (dots);
    MissingPackages "Missing packages ... please verify your internet
    connection and restart the application."; PreparingDownload "Getting new
    music content ready for download" (dots); Downloading "Downloading
    assets" (dots); Ready "Launching Velmora" (dots); others: empty.

    Threads:
    - Message thread: construction, layout, paint, the 100-ms timer, Skip,
      the answer to the question, finish() and every change to a component.
    - The page's worker threads (the catalogue check, and the download or
      "Later" after the question) run the asset manager's steps. The page
      joins them before it goes, so they never outlive the page or the asset
      manager (which must outlive the page); the service client's time-out
      bounds that wait.
    - stateChanged and assetsReady come from any thread: they only write the
      shared status under statusLock, read and set the atomic flags, and post
      to the message thread through SafePointers. The timer copies the shared
      status into the label and the bar's value.
*/
class OnBoardingPage final
    : public Page
    , public AssetManagerDelegate
    , private juce::Timer
{
public:
    /** None of the pointers is owned; all must outlive the page. Registers
        the page as the asset manager's delegate. */
    OnBoardingPage (AssetManager* assetManagerToUse,
                    AudioKernel* audioKernelToUse,
                    UserAccount* userAccountToUse,
                    ProjectDataController* projectDataControllerToUse);

    /** Joins the page's workers. The asset manager must have stopped
        reporting to the page by then: destroy the manager first (as the main
        component does), or clear its delegate while no download runs. */
    ~OnBoardingPage() override;

    //==============================================================================
    /** Starts a pass (message thread). Nothing while a pass is running. */
    void startAssetCheck();

    /** Skip: ends the running download with the packs already installed.
        Acts once per pass. Message thread. */
    void skipDownloads();

    /** Hands over to the editor with the selected package, once per pass;
        without a package tells the user and goes back to the sign-in.
        Message thread. */
    void finish();

    /** True from startAssetCheck until the pass has ended. */
    bool isPassRunning() const noexcept { return passRunning; }

    /** Waits for the page's worker thread (message thread). The owner calls
        this before it destroys what the workers use. */
    void waitForWorkers();

    //==============================================================================
    void stateChanged (int state, double fraction) override;
    void assetsReady (std::vector<Sample*> failedAssets) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The status line's text and animation for a state (see above). */
    static juce::String statusTextFor (int state);
    static bool isAnimatedState (int state);

    //==============================================================================
    /** Told when the pass ends; not owned. */
    OnBoardingPageDelegate* delegate = nullptr;

    // Reachable by tests.
    LoadingLabel statusLabel;
    std::unique_ptr<AnimatedProgressBar> progressBar; ///< bound to the page's own copy of the progress
    juce::TextButton skipButton { "Skip" };

private:
    //==============================================================================
    void timerCallback() override;

    /** The catalogue worker's continuation. */
    void onAssetCheckResult (bool ok, int completePacks, bool needsDownload);

    /** The answer to "New assets available." (1 "Yes", 0 "Later"). */
    void onNewAssetsAnswer (int result);

    /** Message thread: shows the corrupted-files box to a super user, then
        finishes. */
    void endPass (juce::StringArray failedNames);

    /** Starts fn on a worker of the page, after joining the previous one. */
    void runOnWorker (std::function<void()> fn);

    /** Posts fn to the message thread; it runs only while the page lives. */
    void post (std::function<void (OnBoardingPage&)> fn);

    UserAccount* const userAccount;
    ProjectDataController* const projectDataController;

    /** What the reporting threads hand over to the timer. */
    std::mutex statusLock;
    std::string statusText;
    bool statusAnimated = true;
    double sharedProgress = 0.0;

    /** The bar's value, message thread only (copied by the timer). */
    double progress = 0.0;

    std::atomic<bool> barShown { false };
    std::atomic<bool> readyReported { false }; ///< this pass's download has ended
    std::atomic<bool> passRunning { false };
    bool skipUsed = false;
    bool finished = true;

    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnBoardingPage)
};
