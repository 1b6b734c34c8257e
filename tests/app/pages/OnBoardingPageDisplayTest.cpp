/*
 * Runs the onboarding page through whole asset passes against a scripted catalogue service, on a
 * real window. A test prepares the store and the service's answers, calls startAssetCheck and then
 * pumps the message loop until the recording delegate or the status line shows how the pass ended.
 * The page, the asset manager and the project controller work on the same store, so tests that run
 * several passes must reset files, counters and flags between them. Message boxes are found by
 * title and answered by button text.
 */
#include "app/pages/OnBoardingPage.h"

#include "model/project/ProjectDataController.h"
#include "services/web/UserAccount.h"

#include "support/AppLook.h"
#include "support/AssetTestSupport.h"
#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/LookTestSupport.h"
#include "support/MessageBoxes.h"
#include "support/RecordingAlert.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Counts calls instead of setting flags, so that a test can tell one handover from two.
struct RecordingOnBoardingDelegate final : public OnBoardingPageDelegate
{
    void onBoardingFinished (ProjectDataController*) override { ++finished; }
    void assetCheckFailed() override { ++checkFailed; }
    void noPackageAvailable() override { ++noPackage; }

    std::atomic<int> finished { 0 }, checkFailed { 0 }, noPackage { 0 };
};

/** Empty effect packs count as complete: n of them make n complete packs. */
void addEmptyEffectPacks (CatalogueService& catalogue, int n)
{
    // Appends to the packs already listed, with ids from 100 up: n = 7 adds 100 to 106.
    catalogue.editCatalogue ([n] (nlohmann::json& json)
                             {
                                 for (int i = 0; i < n; ++i)
                                     json["fxPacks"].push_back ({ { "id", 100 + i }, { "name", "Empty " + std::to_string (i) }, { "state", true }, { "tempo", 120 } });
                             });
}

/** The hidden part files a transfer writes before it completes. */
int countPartFiles()
{
    // The search is recursive and does not ask to leave out hidden files, which the leading dot in
    // the pattern makes these.
    return CatalogueService::store().findChildFiles (juce::File::findFiles, true, ".*.part").size();
}

// Builds the page with its real manager and controller for each test. Members are destroyed in
// reverse order of declaration, so the controller goes before the page, and the page before the
// window that shows it.
struct OnBoardingPageDisplay : public ::testing::Test
{
    void SetUp() override
    {
        // A skip returns from SetUp at once and leaves the pointers below null; TearDown still
        // runs and has to cope with that.
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        look = std::make_unique<ScopedAppLook>();
        window = std::make_unique<looktest::DesktopWindow> (1280, 800);
        manager = std::make_unique<AssetManager> (&catalogue.server, &alert);
        controller = std::make_unique<ProjectDataController> (manager.get());
        page = std::make_unique<OnBoardingPage> (manager.get(), nullptr, &account, controller.get());
        // Set before a test can start a pass, so that no outcome goes uncounted.
        page->delegate = &delegate;
        page->setBounds (0, 0, 1280, 800);
        window->content().addAndMakeVisible (*page);
    }

    void TearDown() override
    {
        messageboxes::closeAll();

        // As the main component does: the workers end, then the manager
        // goes while the page still receives its reports.
        if (page != nullptr)
            page->waitForWorkers();

        // Reset by hand because the page is still alive here; left to the destructor, the manager
        // would also go first, but only by its place in the member list.
        manager.reset();
    }

    /** Pumps until the pass has handed over (or failed), noting whether the
        bar and Skip ever showed. */
    bool runUntil (const std::function<bool()>& done, int timeoutMs = 60000)
    {
        return shelltest::pumpUntil ([&]
                                     {
                                         // Both flags latch: a bar or button that shows for a
                                         // moment and hides again still counts, as long as one
                                         // poll sees it. Sampling comes before done(), so the
                                         // state at the last poll is included.
                                         barSeen = barSeen || page->progressBar->isVisible();
                                         skipSeen = skipSeen || page->skipButton.isVisible();
                                         statusSeen.addIfNotAlreadyThere (page->statusLabel.getText());
                                         return done();
                                     },
                                     timeoutMs);
    }

    // Returns at once if the counter is already above 0, so a test with several passes must set
    // finished back to 0 before each.
    bool handedOver() { return runUntil ([this] { return delegate.finished > 0; }); }

    CatalogueService catalogue;
    RecordingAlert alert;
    UserAccount account;
    RecordingOnBoardingDelegate delegate;
    std::unique_ptr<ScopedAppLook> look;
    std::unique_ptr<looktest::DesktopWindow> window;
    // The page goes last (see TearDown).
    std::unique_ptr<OnBoardingPage> page;
    std::unique_ptr<AssetManager> manager;
    std::unique_ptr<ProjectDataController> controller;

    bool barSeen = false, skipSeen = false;
    juce::StringArray statusSeen;
};
} // namespace

TEST_F (OnBoardingPageDisplay, ACompleteStoreGoesStraightToTheEditor)
{
    catalogue.fillStore();
    // Taken before the pass starts, to show the page in its first state.
    gallery::saveComponent ("OnBoardingPage-checking", *page);
    page->startAssetCheck();

    ASSERT_TRUE (handedOver());
    EXPECT_FALSE (barSeen);
    EXPECT_FALSE (skipSeen);
    EXPECT_TRUE (catalogue.fileRequests().empty());
    EXPECT_TRUE (messageboxes::openTitles().isEmpty());
    EXPECT_EQ (controller->getPackageId(), 1);
    EXPECT_FALSE (page->isPassRunning());

    // The status text may change after the delegate has been called, so it is waited for and not
    // read at once. The trailing space belongs to the text.
    EXPECT_TRUE (shelltest::pumpUntil ([this] { return page->statusLabel.getText() == "Launching Velmora "; }));
    EXPECT_EQ (delegate.finished, 1);
}

TEST_F (OnBoardingPageDisplay, DownloadsAtOnceBelowTenCompletePacksAndAsksFromTen)
{
    const struct
    {
        const char* name;
        bool fill;      ///< every file but the third package's sonic logo is in the store
        // With 7 empty packs, three of the ten complete ones have to come from the filled store;
        // the package without its sonic logo is the one left to download.
        int emptyPacks; ///< empty effect packs, complete at the check
        const char* answer; ///< "" when no question may come
        bool downloads;
    } cases[] = {
        { "no complete pack", false, 0, "", true },
        { "nine complete packs", false, 9, "", true },
        { "ten complete packs, Yes", true, 7, "Yes", true },
        { "ten complete packs, Later", true, 7, "Later", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one page, manager and service, so the store and the catalogue are put
        // back before each; otherwise the files and empty packs of one case would count in the
        // next.
        CatalogueService::store().deleteRecursively();
        catalogue.restoreTexts();

        if (c.fill)
        {
            catalogue.fillStore();
            CatalogueService::store().getChildFile ("sonic_logo_3.wav").deleteFile();
        }

        addEmptyEffectPacks (catalogue, c.emptyPacks);
        // Requests add up over the cases, so downloads are judged by growth from this count and
        // not by the total.
        const auto filesBefore = catalogue.fileRequests().size();
        delegate.finished = 0;
        barSeen = skipSeen = false;
        statusSeen.clear();

        page->startAssetCheck();

        if (juce::String (c.answer).isNotEmpty())
        {
            auto* box = messageboxes::waitFor ("New assets available.");
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (messageboxes::message (*box), "Do you want to download them?");
            EXPECT_EQ (messageboxes::buttonTexts (*box), juce::StringArray ({ "Yes", "Later" }));
            EXPECT_EQ (catalogue.fileRequests().size(), filesBefore) << "nothing is fetched before the answer";
            gallery::save ("OnBoardingPage-new-assets", messageboxes::snapshotWithBoxes (window->content()));
            // The answer decides the rest of the pass: Yes leads to file requests and the bar,
            // Later goes to the editor with neither.
            EXPECT_TRUE (messageboxes::press (*box, c.answer));
        }

        ASSERT_TRUE (handedOver());
        EXPECT_TRUE (messageboxes::openTitles().isEmpty()) << messageboxes::openTitles().joinIntoString (", ");
        EXPECT_EQ (catalogue.fileRequests().size() > filesBefore, c.downloads);
        // The Later case follows one that showed the bar, so it passes only if a new pass hides
        // the bar again.
        EXPECT_EQ (barSeen, c.downloads);
        EXPECT_EQ (delegate.finished, 1);

        EXPECT_EQ (controller->getPackageId(), 1);
        EXPECT_TRUE (shelltest::pumpUntil ([this] { return page->statusLabel.getText() == "Launching Velmora "; }, 60000))
            << page->statusLabel.getText();
    }
}

TEST_F (OnBoardingPageDisplay, SkipEndsAStalledDownloadAtOnceAndOnce)
{
    // The packages are installed; the effect pack's files answer only after
    // a long wait.
    catalogue.fillStore();

    // Makes the effect pack incomplete, so there is something to download. The 7 empty packs added
    // below bring the complete ones back to ten, which is what brings up the question and the Skip
    // button.
    for (const auto* name : { "whoosh.wav", "impact.flac", "uplift.flac" })
        CatalogueService::store().getChildFile ("FX_7").getChildFile (name).deleteFile();

    addEmptyEffectPacks (catalogue, 7);
    // All three missing files are held up, so whichever is requested first, the download cannot
    // end by itself before Skip is pressed.
    catalogue.service.script ({ { "path", "files/FX_7/whoosh.wav" }, { "delay", 20 }, { "times", 0 } });
    catalogue.service.script ({ { "path", "files/FX_7/impact.flac" }, { "delay", 20 }, { "times", 0 } });
    catalogue.service.script ({ { "path", "files/FX_7/uplift.flac" }, { "delay", 20 }, { "times", 0 } });

    page->startAssetCheck();
    auto* box = messageboxes::waitFor ("New assets available.");
    ASSERT_NE (box, nullptr);
    messageboxes::press (*box, "Yes");

    ASSERT_TRUE (runUntil ([this] { return page->skipButton.isVisible(); }));
    EXPECT_TRUE (page->progressBar->isVisible());
    // Waits only so that the picture shows the download text; the result is not checked.
    shelltest::pumpUntil ([this] { return page->statusLabel.getText() == "Downloading assets "; }, 60000);
    gallery::saveComponent ("OnBoardingPage-downloading", *page);

    // The message thread keeps running while the transfer waits.
    struct Ticks final : private juce::Timer
    {
        Ticks() { startTimer (10); }
        void timerCallback() override { ++count; }
        int count = 0;
    } ticks;

    // Two signs of a live message loop are needed: a posted call that arrives and a timer that
    // keeps ticking.
    std::atomic<bool> posted { false };
    juce::MessageManager::callAsync ([&posted] { posted = true; });
    // A frozen thread would give no tick at all for the stall's 20 s; a
    // loaded machine may well give few.
    EXPECT_TRUE (shelltest::pumpUntil ([&] { return posted && ticks.count >= 3; }, 60000)) << ticks.count;
    // Still unfinished here, so the handover below is the work of Skip and not of a download that
    // ended by itself.
    EXPECT_EQ (delegate.finished, 0);

    const auto pressed = juce::Time::getMillisecondCounter();
    page->skipButton.triggerClick();
    // triggerClick only posts the click, so the loop has to run briefly before the button's
    // handler has hidden it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (page->skipButton.isVisible());
    ASSERT_TRUE (handedOver());
    EXPECT_LT (juce::Time::getMillisecondCounter() - pressed, 5000u) << "far less than the stall";

    // Once only, whatever comes later.
    page->skipDownloads();
    // Gives a second handover or a late report time to arrive before the counts are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    EXPECT_EQ (delegate.finished, 1);
    EXPECT_FALSE (page->skipButton.isVisible());
    // The abandoned transfers must leave no partial files in the store.
    EXPECT_EQ (countPartFiles(), 0);
}

TEST_F (OnBoardingPageDisplay, FailedFilesAreListedForSuperUsersOnly)
{
    for (const bool superUser : { true, false })
    {
        SCOPED_TRACE (superUser ? "super user" : "user");
        // Without an empty store, the second round would find the files of the first and fetch
        // only what is missing.
        CatalogueService::store().deleteRecursively();
        catalogue.service.script ({ { "path", "files/1/kick.wav" }, { "status", 404 } });
        account.isSuperUser = superUser;
        delegate.finished = 0;

        page->startAssetCheck();

        if (superUser)
        {
            auto* box = messageboxes::waitFor ("Corrupted/Missing Files", 60000);
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (messageboxes::message (*box), "The following files are corrupted or missing:\r\nkick.wav\r\n");
            // Pumps for a while with the box open, so that a handover that did not wait for the
            // answer would be caught.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
            EXPECT_EQ (delegate.finished, 0) << "the editor waits for the box";
            gallery::save ("OnBoardingPage-corrupted-files", messageboxes::snapshotWithBoxes (window->content()));
            messageboxes::press (*box, "OK");
        }

        ASSERT_TRUE (handedOver());
        EXPECT_TRUE (messageboxes::openTitles().isEmpty());
        EXPECT_EQ (delegate.finished, 1);
        // With a complete store package 1 is chosen; its missing kick.wav moves the choice on to
        // package 2.
        EXPECT_EQ (controller->getPackageId(), 2) << "the package with the missing file is dropped";
    }
}

TEST_F (OnBoardingPageDisplay, ACheckThatFailsOrCannotBeReadEndsThePass)
{
    catalogue.service.script ({ { "path", "api/v2/private/packages" }, { "status", 500 } });
    page->startAssetCheck();
    ASSERT_TRUE (runUntil ([this] { return delegate.checkFailed > 0; }));
    EXPECT_FALSE (page->isPassRunning());
    EXPECT_EQ (delegate.finished, 0);

    // The reply is still valid JSON but has the wrong type. This failure shows in the status line
    // alone, so checkFailed keeps the 1 from the first half.
    catalogue.editCatalogue ([] (nlohmann::json& json) { json["packages"] = "not a list"; });
    page->startAssetCheck();
    ASSERT_TRUE (runUntil ([this] { return page->statusLabel.getText().startsWith ("Missing packages"); }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    EXPECT_EQ (page->statusLabel.getText(),
               "Missing packages ... please verify your internet connection and restart the application. ");
    EXPECT_FALSE (page->statusLabel.isAnimated());
    EXPECT_EQ (delegate.finished, 0);
    EXPECT_EQ (delegate.checkFailed, 1);
    gallery::saveComponent ("OnBoardingPage-missing-packages", *page);
}

TEST_F (OnBoardingPageDisplay, APassWithoutAnyUsablePackageSaysSoAndGoesBack)
{
    catalogue.service.script ({ { "path", "api/v2/private/assets" }, { "status", 500 } });
    page->startAssetCheck();

    auto* box = messageboxes::waitFor ("No music available", 60000);
    ASSERT_NE (box, nullptr);
    // Counted while the box is still open: the delegate is told without waiting for OK.
    EXPECT_EQ (delegate.noPackage, 1);
    EXPECT_EQ (delegate.finished, 0);
    EXPECT_FALSE (page->isPassRunning());
    messageboxes::press (*box, "OK");
}

TEST_F (OnBoardingPageDisplay, TwoStartsDuringAPassRunOneCheck)
{
    catalogue.fillStore();

    // The second start comes while the first pass's check runs on its worker.
    page->startAssetCheck();
    page->startAssetCheck();

    ASSERT_TRUE (handedOver());
    // A queued second pass would start after the first, so the loop runs on before the requests
    // are counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (catalogue.service.getRequests ("api/v2/private/packages").size(), 1u);
    EXPECT_EQ (delegate.finished, 1);
}

TEST_F (OnBoardingPageDisplay, TheStatusLineAndSkipFollowTheReportsFromAnyThread)
{
    // The rows run in order on one page without a reset, so a row can depend on those before it:
    // the late Downloading report is ignored only because Ready came first.
    const struct
    {
        AssetLoadState state;
        double fraction;
        const char* text;
        bool animated;
    } reports[] = {
        { AssetLoadState::PreparingDownload, 1.0, "Getting new music content ready for download ", true },
        { AssetLoadState::Downloading, 0.25, "Downloading assets ", true },
        { AssetLoadState::NewAssetsAvailable, 0.0, " ", false },
        { AssetLoadState::MissingPackages, 0.0, "Missing packages ... please verify your internet connection and restart the application. ", false },
        { AssetLoadState::Ready, 1.0, "Launching Velmora ", true },
        // A file's progress arriving after the end of the download is old news.
        { AssetLoadState::Downloading, 0.9, "Launching Velmora ", true },
        { static_cast<AssetLoadState> (9), 0.5, " ", false },
    };

    EXPECT_EQ (OnBoardingPage::statusTextFor (0), "Checking for new music content to import");
    EXPECT_TRUE (OnBoardingPage::isAnimatedState (0));

    for (const auto& r : reports)
    {
        SCOPED_TRACE (r.text);
        std::thread reporter ([&] { page->stateChanged (static_cast<int> (r.state), r.fraction); });
        // The join comes before any pumping, so stateChanged must return without waiting for the
        // message thread; otherwise both threads would hang here.
        reporter.join();
        shelltest::pumpUntil ([&] { return page->statusLabel.getText() == r.text; }, 60000);
        EXPECT_EQ (page->statusLabel.getText(), r.text);
        EXPECT_EQ (page->statusLabel.isAnimated(), r.animated);
    }

    // The bar showed at the first download report below 1 and stays.
    EXPECT_TRUE (page->progressBar->isVisible());
    EXPECT_FALSE (page->skipButton.isVisible()) << "fewer than ten complete packs";

    // During a pass (its check held up by the service), with ten complete
    // packs: Skip shows; a report of exactly 1.0 hides it first, and the
    // count shows it again.
    catalogue.service.script ({ { "path", "api/v2/private/packages" }, { "delay", 2 }, { "status", 500 } });
    page->startAssetCheck();
    // Setting the count only once the request has arrived makes sure that the pass is running,
    // with its reply still held back.
    catalogue.service.waitForRequests ("api/v2/private/packages", 1);
    manager->completePacks = 10;

    const struct
    {
        double fraction;
        bool skipShown;
    } steps[] = { { 0.5, true }, { 1.0, true } };

    for (const auto& step : steps)
    {
        std::thread reporter ([&] { page->stateChanged (static_cast<int> (AssetLoadState::Downloading), step.fraction); });
        reporter.join();
        // A fixed wait, because Skip is already visible from the first step and waiting for it to
        // show would end before the second report is handled. Two waits of 250 ms fit well within
        // the 2 s delay.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
        EXPECT_EQ (page->skipButton.isVisible(), step.skipShown) << step.fraction;
    }

    // Lets the held-up check end with its error, so that the pass is over before TearDown.
    ASSERT_TRUE (runUntil ([this] { return delegate.checkFailed > 0; }));
}
