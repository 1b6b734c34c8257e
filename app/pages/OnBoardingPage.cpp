/*
 * Takes the user from the catalogue check through the downloads to the start of the program.
 * startAssetCheck opens a pass on a worker, onAssetCheckResult chooses between finishing,
 * downloading and asking, and assetsReady leads through endPass to finish, which tells the
 * delegate. stateChanged leaves text, animation flag and progress under statusLock, and a timer
 * copies them to the widgets on the message thread. Other changes to the widgets from a worker go
 * through post. The flags passRunning, finished, skipUsed, barShown and readyReported belong to
 * one pass and are reset together when the next begins.
 */
#include "OnBoardingPage.h"

#include "model/project/ProjectDataController.h"
#include "services/web/UserAccount.h"
#include "ui/look/Palette.h"

namespace
{
/** The number of complete packs from which a user may skip downloads and is
    asked before new ones are fetched. */
constexpr int enoughPacks = 10;
} // namespace

//==============================================================================
juce::String OnBoardingPage::statusTextFor (int state)
{
    // The state arrives as a plain int. A value that matches no enumerator reaches the default and
    // gives an empty text, as NewAssetsAvailable does while its question is on the screen.
    switch (static_cast<AssetLoadState> (state))
    {
        case AssetLoadState::Checking:          return "Checking for new music content to import";
        case AssetLoadState::MissingPackages:   return "Missing packages ... please verify your internet connection and restart the application.";
        case AssetLoadState::PreparingDownload: return "Getting new music content ready for download";
        case AssetLoadState::Downloading:       return "Downloading assets";
        case AssetLoadState::Ready:             return "Launching Velmora";
        case AssetLoadState::NewAssetsAvailable:
        default:                                return {};
    }
}

bool OnBoardingPage::isAnimatedState (int state)
{
    // Animation marks the states in which work goes on. MissingPackages has a text but stands
    // still, since it asks the user to act. A new state needs an entry here and in statusTextFor.
    switch (static_cast<AssetLoadState> (state))
    {
        case AssetLoadState::Checking:
        case AssetLoadState::PreparingDownload:
        case AssetLoadState::Downloading:
        case AssetLoadState::Ready:
            return true;
        case AssetLoadState::MissingPackages:
        case AssetLoadState::NewAssetsAvailable:
        default:
            return false;
    }
}

//==============================================================================
OnBoardingPage::OnBoardingPage (AssetManager* assetManagerToUse,
                                AudioKernel* audioKernelToUse,
                                UserAccount* userAccountToUse,
                                ProjectDataController* projectDataControllerToUse)
    : Page (assetManagerToUse, audioKernelToUse)
    , userAccount (userAccountToUse)
    , projectDataController (projectDataControllerToUse)
{
    // Must exist before addAndMakeVisible dereferences it below.
    progressBar = std::make_unique<AnimatedProgressBar> (progress);

    addAndMakeVisible (statusLabel);
    addAndMakeVisible (*progressBar);
    addAndMakeVisible (skipButton);

    // Timer callbacks come from the message loop, so the first one runs after this constructor has
    // set the initial status.
    startTimer (100);

    if (assetManager != nullptr)
        assetManager->delegate = this;

    logo->setVisible (true);
    // addAndMakeVisible has just shown both the bar and the button; they stay hidden until
    // stateChanged has a reason to show them.
    progressBar->setVisible (false);
    skipButton.setVisible (false);

    statusText = statusTextFor (static_cast<int> (AssetLoadState::Checking)).toStdString();
    statusAnimated = true;

    skipButton.onClick = [this] { skipDownloads(); };
}

OnBoardingPage::~OnBoardingPage()
{
    stopTimer();
    // The functions given to the worker capture a plain this, so the thread has to end before the
    // members are destroyed.
    waitForWorkers();
}

//==============================================================================
void OnBoardingPage::startAssetCheck()
{
    // One pass at a time: passRunning is cleared by a failed check or by finish, and a call before
    // that does nothing.
    if (passRunning || assetManager == nullptr)
        return;

    passRunning = true;
    // Clearing finished lets finish report to the delegate again. Clearing readyReported lets
    // download progress through again in stateChanged.
    finished = false;
    skipUsed = false;
    barShown = false;
    readyReported = false;
    progressBar->setVisible (false);
    skipButton.setVisible (false);

    runOnWorker ([this]
                 {
                     const auto started = assetManager->fetchCatalogue ([this] (bool ok, int completePacks, bool needsDownload)
                                                                        {
                                                                            onAssetCheckResult (ok, completePacks, needsDownload);
                                                                        });

                     // Refused only while an earlier pass still runs, which then
                     // ends with its own report.
                     juce::ignoreUnused (started);
                 });
}

void OnBoardingPage::onAssetCheckResult (bool ok, int completePacks, bool needsDownload)
{
    if (! ok)
    {
        // Ends the pass here, because finish is not reached on this path; otherwise
        // startAssetCheck would refuse a retry.
        passRunning = false;

        // Not posted: the delegate is called on the thread that delivers the result and has to
        // move its own interface work to the message thread.
        if (delegate != nullptr)
            delegate->assetCheckFailed();

        return;
    }

    // With nothing to fetch, the pass ends with an empty list of failures. Otherwise the number of
    // complete packs decides: with 9 the download starts without a question, with 10 the user is
    // asked first.
    if (! needsDownload)
        assetManager->downloadsFinished ({});
    else if (completePacks < enoughPacks)
        assetManager->downloadAssets();
    else
    {
        stateChanged (static_cast<int> (AssetLoadState::NewAssetsAvailable), 0.0);
        // This may run on the worker, so the box is opened from the message thread. Its answer
        // comes later, and the SafePointer drops it if the page has gone by then.
        post ([] (OnBoardingPage& page)
              {
                  juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                                    .withIconType (juce::MessageBoxIconType::WarningIcon)
                                                    .withTitle ("New assets available.")
                                                    .withMessage ("Do you want to download them?")
                                                    .withButton ("Yes")
                                                    .withButton ("Later")
                                                    .withAssociatedComponent (&page),
                                                [safe = juce::Component::SafePointer<OnBoardingPage> (&page)] (int result)
                                                {
                                                    if (safe != nullptr)
                                                        safe->onNewAssetsAnswer (result);
                                                });
              });
    }
}

void OnBoardingPage::onNewAssetsAnswer (int result)
{
    // For a box with two buttons JUCE reports 1 for the first, "Yes", and 0 for the last, "Later".
    // Declining still goes through downloadsFinished, with no failures, as if there had been
    // nothing to fetch.
    if (result == 1)
        runOnWorker ([this] { assetManager->downloadAssets(); });
    else if (result == 0)
        runOnWorker ([this] { assetManager->downloadsFinished ({}); });
}

//==============================================================================
void OnBoardingPage::stateChanged (int state, double fraction)
{
    // A file's progress can reach us after the end of its download has been
    // reported; the status must not go back from "Launching Velmora".
    if (state == static_cast<int> (AssetLoadState::Ready))
        readyReported = true;
    else if (state == static_cast<int> (AssetLoadState::Downloading) && readyReported)
        return;

    // The exchange comes last in the condition, so the flag is set only by a real download state
    // with work left. It returns the old value, so only the first such call in a pass posts the
    // showing of the bar.
    if (state == static_cast<int> (AssetLoadState::Downloading) && fraction < 1.0 && ! barShown.exchange (true))
        post ([] (OnBoardingPage& page) { page.progressBar->setVisible (true); });

    if (fraction == 1.0)
        post ([] (OnBoardingPage& page) { page.skipButton.setVisible (false); });

    // Skip is offered only once downloading has begun and enough packs are complete. The flags are
    // tested inside the posted function, because the user may skip or the pass may end before it
    // runs.
    if (barShown && assetManager != nullptr && assetManager->countCompletePacks() >= enoughPacks)
        post ([] (OnBoardingPage& page)
              {
                  // Not once Skip has been used or the pass is over.
                  if (page.passRunning && ! page.skipUsed && ! page.finished)
                      page.skipButton.setVisible (true);
              });

    // Taken only now, so counting packs and posting happen without the lock. The three values
    // change together, so the timer cannot pair a new text with an old animation flag.
    const std::lock_guard<std::mutex> lock (statusLock);
    statusText = statusTextFor (state).toStdString();
    statusAnimated = isAnimatedState (state);
    sharedProgress = fraction;
}

void OnBoardingPage::assetsReady (std::vector<Sample*> failedAssets)
{
    // Any thread: the names are taken here, while the samples are certainly
    // alive; the user's flag and the boxes belong to the message thread.
    juce::StringArray names;

    for (const auto* sample : failedAssets)
        if (sample != nullptr)
            names.add (sample->name);

    // Carries its own copy of the names, so the samples are not needed when endPass runs.
    post ([names] (OnBoardingPage& page) { page.endPass (names); });
}

void OnBoardingPage::endPass (juce::StringArray failedNames)
{
    // The list of damaged files is for super users. Everyone else, including the case of no
    // account, goes straight on despite failures.
    if (failedNames.isEmpty() || userAccount == nullptr || ! userAccount->isSuperUser)
    {
        finish();
        return;
    }

    juce::String text ("The following files are corrupted or missing:\r\n");

    for (const auto& name : failedNames)
        text << name << "\r\n";

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("Corrupted/Missing Files")
                                      .withMessage (text)
                                      .withButton ("OK")
                                      .withAssociatedComponent (this),
                                  [safe = juce::Component::SafePointer<OnBoardingPage> (this)] (int)
                                  {
                                      // Posted once more, so finish, which may open a box of its
                                      // own, runs after this box's callback has returned.
                                      juce::MessageManager::callAsync ([safe]
                                                                       {
                                                                           if (safe != nullptr)
                                                                               safe->finish();
                                                                       });
                                  });
}

void OnBoardingPage::skipDownloads()
{
    if (skipUsed || ! passRunning || assetManager == nullptr)
        return;

    // Set before the cancel, so a posted request from stateChanged cannot bring the button back.
    // passRunning stays set here; finish clears it.
    skipUsed = true;
    skipButton.setVisible (false);
    assetManager->downloader->cancel();
}

void OnBoardingPage::finish()
{
    // finished keeps the delegate from being told twice in one pass. Without a delegate the method
    // returns before marking anything, so the pass stays open.
    if (delegate == nullptr || finished)
        return;

    finished = true;
    passRunning = false;

    auto* package = assetManager != nullptr ? assetManager->selectedPackage : nullptr;

    // Without a selected package there is nothing to launch. The box is asynchronous, so
    // noPackageAvailable is called while it is still open.
    if (package == nullptr)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle ("No music available")
                                          .withMessage ("None of the music packages could be installed.\n"
                                                        "Please check your internet connection and sign in again.")
                                          .withButton ("OK")
                                          .withAssociatedComponent (this),
                                      nullptr);
        delegate->noPackageAvailable();
        return;
    }

    // The package id is set before the controller is handed over, so the delegate receives it
    // ready for use. A null controller is passed on as it is.
    if (projectDataController != nullptr)
        projectDataController->setPackageId (package->id);

    delegate->onBoardingFinished (projectDataController);
}

//==============================================================================
void OnBoardingPage::timerCallback()
{
    std::string text;
    bool animated = false;

    {
        // The lock covers only the copying. The label is updated after it is released, so a thread
        // in stateChanged never waits for interface work.
        const std::lock_guard<std::mutex> lock (statusLock);
        text = statusText;
        animated = statusAnimated;
        progress = sharedProgress;
    }

    statusLabel.setAnimated (animated);
    statusLabel.setText (juce::String (text) + " ", juce::dontSendNotification);
}

void OnBoardingPage::paint (juce::Graphics& g)
{
    g.fillAll (Palette::pageBackground);
}

void OnBoardingPage::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    background->setBounds (0, 0, w, h);
    logo->setBounds ((w - 200) / 2, h / 2 - 180, 200, 120);
    statusLabel.setBounds (0, logo->getBottom() + 20, w, 40);
    // The left edge is half of the 45 percent that the bar leaves free, which centres it up to
    // rounding. With a width of 1000 it starts at 224, since 0.45f lies just under 0.45 and the
    // cast cuts off the fraction, and is 550 wide.
    progressBar->setBounds ((int) (w * (double) 0.45f * 0.5), statusLabel.getBottom() + 20, (int) ((float) w * 0.55f), 30);
    skipButton.setBounds ((w - 50) / 2, progressBar->getBottom() + 30, 50, 30);
}

//==============================================================================
void OnBoardingPage::runOnWorker (std::function<void()> fn)
{
    // Waits for the previous function to end, since assigning to a joinable std::thread terminates
    // the program. The caller is held up that long, and the worker itself must not call this, as a
    // thread cannot join itself.
    waitForWorkers();
    worker = std::thread (std::move (fn));
}

void OnBoardingPage::waitForWorkers()
{
    if (worker.joinable())
        worker.join();
}

void OnBoardingPage::post (std::function<void (OnBoardingPage&)> fn)
{
    // Hands fn to the message thread and returns at once. The pointer is checked there, just
    // before the call, so fn gets a live page or is dropped. Posted functions run in the order
    // they were posted.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OnBoardingPage> (this), fn = std::move (fn)]
                                     {
                                         if (safe != nullptr)
                                             fn (*safe);
                                     });
}
