/*
 * Runs asset downloads against a local catalogue service and a store folder on disk. A typical
 * test fills the store, removes or damages files, scripts the service's answers, runs the
 * catalogue check, calls downloadAssets and waits until the delegate hears that the assets are
 * ready. The check comes first because it finds the files to fetch. Results are read from the
 * service's request log, the delegate's states and failures, the alert's messages and the store
 * itself. Completions arrive through the message loop, so where a test pumps the loop, or holds
 * back from it, decides what the test proves.
 */
#include "services/assets/AssetDownloader.h"

#include "services/assets/AssetManager.h"
#include "support/AssetTestSupport.h"
#include "support/RecordingAlert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace
{
using S = AssetLoadState;

// As an int the state prints as a plain number when a comparison fails.
std::pair<int, double> st (S state, double fraction)
{
    return { static_cast<int> (state), fraction };
}

// Turns the recorded states into pairs that compare with ==, so a whole pass can be checked as one
// list. Fractions are compared exactly, so expected values must come from the same division, such
// as 1 / 4.
std::vector<std::pair<int, double>> statesOf (const RecordingDelegate& delegate)
{
    std::vector<std::pair<int, double>> seen;

    for (const auto& s : delegate.getDistinctStates())
        seen.emplace_back (s.state, s.fraction);

    return seen;
}

/** The store paths in the order the manager queues them: each package's
    samples, sonic logo, preview and cover, then each effect pack's samples. */
std::vector<std::string> queueOrder (const CatalogueService& catalogue)
{
    // Read from the service's own catalogue, so the expected order does not come from the manager
    // under test.
    const auto json = nlohmann::json::parse (catalogue.folder.getChildFile ("catalogue.json").loadFileAsString().toStdString());
    std::vector<std::string> paths;

    for (const auto& package : json["packages"])
    {
        const auto id = std::to_string (package["id"].get<int>());

        // Scanning the whole sample list once per package keeps the catalogue's order within each
        // package, even where samples of different packages are mixed.
        for (const auto& sample : json["samples"])
            if (sample["package"] == package["id"])
                paths.push_back (id + "/" + sample["name"].get<std::string>());

        // The sonic logo's name is already its path, as in sonic_logo_1.wav, while the preview and
        // the cover lie in the folder named after the package id.
        paths.push_back (package["sonicLogo"].get<std::string>());
        paths.push_back (id + "/" + package["preview"].get<std::string>());
        paths.push_back (id + "/" + package["imageName"].get<std::string>());
    }

    // The FX_ prefix keeps an effect pack's folder apart from that of a package with the same id:
    // pack 7 gives FX_7/whoosh.wav.
    for (const auto& pack : json["fxPacks"])
        for (const auto& sample : json["fxSamples"])
            if (sample["fxPack"] == pack["id"])
                paths.push_back ("FX_" + std::to_string (pack["id"].get<int>()) + "/" + sample["name"].get<std::string>());

    return paths;
}

/** A manager with a recording delegate, checked against the service. */
struct CheckedManager
{
    explicit CheckedManager (CatalogueService& catalogue)
        : manager (&catalogue.server, &alert)
    {
        // Set before the check, so that a state reported from then on is recorded.
        manager.delegate = &delegate;
        check = runCatalogueCheck (manager);
        // A fatal ASSERT returns from its function, which GoogleTest cannot do in a constructor,
        // so a failed check is recorded here and the test goes on.
        EXPECT_TRUE (check.ok);
    }

    // The alert and the delegate are declared before the manager, which is given their addresses.
    // They are thus built before it and destroyed after it, and it can use them until its own end.
    RecordingAlert alert;
    RecordingDelegate delegate;
    AssetManager manager;
    CheckResult check;
};

/** Waits without running the message loop until the file has that size. */
bool waitForFileSize (const juce::File& file, juce::int64 size, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    // Sleeping instead of pumping leaves posted completions waiting in the queue, which is the
    // situation the caller wants to set up.
    while (file.getSize() != size && juce::Time::getMillisecondCounter() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    // The size is read once more, so a file that became complete just as the time ran out still
    // counts.
    return file.getSize() == size;
}

// A file that cannot be read gives false, so a true result also proves that both files exist.
bool sameBytes (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock first, second;
    return a.loadFileAsData (first) && b.loadFileAsData (second) && first == second;
}
} // namespace

TEST (AssetDownloader, MissingFilesAreFetchedNewestQueuedFirst)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    // From every pack: its first sample, sonic logo, preview and cover, and
    // every effect sample (each file costs the framework's
    // connection set-up, so not the whole catalogue).
    const auto queued = queueOrder (catalogue);
    std::vector<std::string> missing;

    for (const auto* package : { "1/", "2/", "3/" })
    {
        std::vector<std::string> own;
        // Picks the paths that begin with the package's folder. The sonic logo has no folder in
        // its path and is left out here, then added by name below.
        std::copy_if (queued.begin(), queued.end(), std::back_inserter (own),
                      [package] (const std::string& path) { return path.rfind (package, 0) == 0; });
        // Package 1 has 20 samples and the others 19 each; the preview and the cover make 22 and
        // 21.
        ASSERT_EQ (own.size(), (juce::String (package) == "1/" ? 22u : 21u));
        // The preview and the cover are queued last among a package's own files, so size() - 2 is
        // the preview and back() the cover.
        missing.insert (missing.end(), { own.front(), own[own.size() - 2], own.back() });
        missing.push_back ("sonic_logo_" + std::string (package, 1) + ".wav");
    }

    missing.insert (missing.end(), { "FX_7/whoosh.wav", "FX_7/impact.flac", "FX_7/uplift.flac" });

    for (const auto& path : missing)
        ASSERT_TRUE (CatalogueService::inStore (path).deleteFile()) << path;

    std::vector<std::string> expected;
    // Walking the queue backwards gives the order of fetching: the effect sample queued last comes
    // first, and the first sample of package 1 comes last.
    std::copy_if (queued.rbegin(), queued.rend(), std::back_inserter (expected),
                  [&missing] (const std::string& path) { return std::find (missing.begin(), missing.end(), path) != missing.end(); });
    // Four files from each of three packages and three effect samples: 3 * 4 + 3 = 15. A misspelt
    // path in the list would make the count fall short.
    ASSERT_EQ (expected.size(), 15u);

    CheckedManager run (catalogue);
    EXPECT_EQ (run.check.completePacks, 0);
    EXPECT_TRUE (run.check.needsDownload);

    run.manager.downloadAssets();
    ASSERT_TRUE (run.delegate.waitForAssetsReady (1, 60000));

    EXPECT_EQ (catalogue.fileRequests(), expected);
    EXPECT_EQ (expected.front(), "FX_7/uplift.flac");
    EXPECT_EQ (expected.back(), "1/kick.wav");

    for (const auto& path : expected)
        EXPECT_TRUE (sameBytes (CatalogueService::inStore (path), catalogue.servedFile (path))) << path;

    const auto states = statesOf (run.delegate);
    // One state for the preparation, one before each of the 15 files, and two Ready states at the
    // end.
    ASSERT_EQ (states.size(), 15u + 3u);
    EXPECT_EQ (states.front(), st (S::PreparingDownload, 1.0));

    // The fraction counts the files handled before the current one, so it runs from 0/15 to 14/15
    // and 1.0 is left for Ready.
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ (states[i + 1], st (S::Downloading, static_cast<double> (i) / 15.0)) << i;

    EXPECT_EQ (states[16], st (S::Ready, 1.0));
    EXPECT_EQ (states[17], st (S::Ready, 1.0));

    EXPECT_EQ (run.delegate.getNumAssetsReady(), 1);
    EXPECT_TRUE (run.delegate.getLastFailures().empty());
    EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 1, 2, 3 }));
    // The three packages and the one effect pack.
    EXPECT_EQ (run.manager.countCompletePacks(), 4);
    // The cover was not in the store at the check, so a valid image means that it was loaded after
    // its download.
    EXPECT_TRUE (run.manager.packages->front().image.isValid());
    EXPECT_TRUE (run.alert.getReports().empty());
}

TEST (AssetDownloader, ProgressCountsTheFilesAlreadyHandled)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    // One file from each of the four packs, so no pack is complete before the pass and all four
    // are after it.
    for (const auto* path : { "1/kick.wav", "2/cover.png", "sonic_logo_3.wav", "FX_7/whoosh.wav" })
        CatalogueService::inStore (path).deleteFile();

    CheckedManager run (catalogue);
    EXPECT_EQ (run.check.completePacks, 0);
    EXPECT_EQ (run.manager.countCompletePacks(), 0);

    run.manager.downloadAssets();
    ASSERT_TRUE (run.delegate.waitForAssetsReady());

    EXPECT_EQ (catalogue.fileRequests(), (std::vector<std::string> { "FX_7/whoosh.wav", "sonic_logo_3.wav", "2/cover.png", "1/kick.wav" }));
    // With four files each one handled adds a quarter: 0/4, 1/4, 2/4 and 3/4, then Ready.
    EXPECT_EQ (statesOf (run.delegate), (std::vector<std::pair<int, double>> {
                                            st (S::PreparingDownload, 1.0), st (S::Downloading, 0.0), st (S::Downloading, 0.25),
                                            st (S::Downloading, 0.5), st (S::Downloading, 0.75), st (S::Ready, 1.0), st (S::Ready, 1.0) }));
    EXPECT_EQ (run.manager.countCompletePacks(), 4);
    EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 1, 2, 3 }));
}

TEST (AssetDownloader, AnAssetAnsweredWithAnErrorIsNotKeptAndOnlySamplesAreListed)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    for (const auto* path : { "1/kick.wav", "2/cover.png", "FX_7/impact.flac", "sonic_logo_3.wav", "3/hats.flac" })
    {
        CatalogueService::inStore (path).deleteFile();

        // hats.flac gets its normal answer. It belongs to package 3, whose sonic logo fails, so
        // the test also shows that a good file is kept when its package is dropped.
        if (juce::String (path) != "3/hats.flac")
            catalogue.service.script ({ { "path", std::string ("files/") + path }, { "status", 404 } });
    }

    CheckedManager run (catalogue);
    run.manager.downloadAssets();
    ASSERT_TRUE (run.delegate.waitForAssetsReady());

    // The list names the samples of dropped packages too: a sonic logo,
    // owned by its package, is still there to be read.
    EXPECT_EQ (namesOf (run.delegate.getLastFailures()), (std::vector<std::string> { "impact.flac", "sonic_logo_3.wav", "kick.wav" }));
    // The list handed to the delegate and the one the downloader keeps must agree.
    EXPECT_EQ (namesOf (run.manager.downloader->getFailedAssets()), namesOf (run.delegate.getLastFailures()));

    // An error page is never kept in place of an asset, so the next start
    // fetches it again; a sample's package is dropped, a cover is not needed.
    for (const auto* path : { "1/kick.wav", "sonic_logo_3.wav", "2/cover.png", "FX_7/impact.flac" })
        EXPECT_FALSE (CatalogueService::inStore (path).exists()) << path;
    // Package 1 lost a sample and package 3 its sonic logo. Package 2 lost only its cover, which
    // it can do without.
    EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 2 }));
    EXPECT_TRUE (sameBytes (CatalogueService::inStore ("3/hats.flac"), catalogue.servedFile ("3/hats.flac")));
}

TEST (AssetDownloader, AnEmptySampleIsFetchedAgainAndAnEmptyCoverIsNot)
{
    CatalogueService catalogue;
    catalogue.fillStore();
    // Emptied rather than deleted: the file exists with size 0. For a sample that counts as
    // missing, for a cover as present.
    CatalogueService::inStore ("1/kick.wav").replaceWithText ({});
    CatalogueService::inStore ("2/cover.png").replaceWithText ({});

    CheckedManager run (catalogue);
    EXPECT_TRUE (run.check.needsDownload);
    // Package 3 and the effect pack. The empty cover is not queued for download, yet it keeps
    // package 2 out of this count.
    EXPECT_EQ (run.check.completePacks, 2);

    run.manager.downloadAssets();
    ASSERT_TRUE (run.delegate.waitForAssetsReady());

    EXPECT_EQ (catalogue.fileRequests(), (std::vector<std::string> { "1/kick.wav" }));
    EXPECT_TRUE (sameBytes (CatalogueService::inStore ("1/kick.wav"), catalogue.servedFile ("1/kick.wav")));
    EXPECT_EQ (CatalogueService::inStore ("2/cover.png").getSize(), 0);
    EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 1, 2, 3 }));

    // Only package 1 had files queued; the other packs count from the check.
    EXPECT_EQ (run.manager.downloader->countCompletePacks(), 1);
    // Two packs from the check and package 1 from the downloader: 2 + 1 = 3. Package 2 still has
    // its empty cover and is not counted.
    EXPECT_EQ (run.manager.countCompletePacks(), 3);
}

TEST (AssetDownloader, AFileThatCannotStartIsDroppedAndItsPackStaysIncomplete)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    // A folder where the file should go: it cannot be written.
    CatalogueService::inStore ("1/kick.wav").deleteFile();
    // Creating the inner folder makes kick.wav a folder as well, and one that is not empty, so a
    // plain delete cannot clear it away.
    ASSERT_TRUE (CatalogueService::inStore ("1/kick.wav/in the way").createDirectory());
    CatalogueService::inStore ("2/snare.flac").deleteFile();

    CheckedManager run (catalogue);
    EXPECT_EQ (run.check.completePacks, 2);
    run.manager.downloadAssets();
    ASSERT_TRUE (run.delegate.waitForAssetsReady());

    // kick.wav never reaches the service, because it fails before a request is made, and the pass
    // still goes on to fetch snare.flac.
    EXPECT_EQ (catalogue.fileRequests(), (std::vector<std::string> { "2/snare.flac" }));
    EXPECT_EQ (namesOf (run.delegate.getLastFailures()), (std::vector<std::string> { "kick.wav" }))
        << "a file the store cannot take is reported, not dropped in silence";
    // Only package 2 was completed by the pass; with the two packs from the check this makes the 3
    // below.
    EXPECT_EQ (run.manager.downloader->countCompletePacks(), 1);
    EXPECT_EQ (run.manager.countCompletePacks(), 3);
    EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 2, 3 }));
    EXPECT_TRUE (CatalogueService::inStore ("1/kick.wav/in the way").isDirectory());
}

TEST (AssetDownloader, AnAddressAnswerThatCannotBeUsedMeansNoAddresses)
{
    const struct
    {
        const char* name;
        nlohmann::json script;
        const char* error; // the start of the one JsonError report, or null
    } cases[] = {
        { "server error", { { "status", 500 } }, nullptr },
        { "dropped connection", { { "close", true } }, nullptr },
        { "not JSON", { { "body", "{\"samples\": " } }, nullptr },
        { "a sample address of the wrong type",
          { { "json", { { "packages", nlohmann::json::array() },
                        { "samples", { { { "id", 101 }, { "sampleUrl", 5 } } } },
                        { "fxSamples", nlohmann::json::array() } } } },
          "Assets : samples / " },
    };

    CatalogueService catalogue;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        catalogue.fillStore();
        CatalogueService::inStore ("1/kick.wav").deleteFile();
        CatalogueService::inStore ("FX_7/whoosh.wav").deleteFile();

        CheckedManager run (catalogue);
        // The service is shared by all rows and its log keeps growing, so each row compares with
        // the count from before its own pass.
        const auto requestsBefore = catalogue.fileRequests().size();
        auto script = c.script;
        script["path"] = "api/v2/private/assets";
        catalogue.service.script (script);

        // On a worker, as the onboarding page runs it.
        std::thread worker ([&run] { run.manager.downloadAssets(); });
        worker.join();
        ASSERT_TRUE (run.delegate.waitForAssetsReady());
        // Pumping on after the assets are ready gives a second ready call time to arrive; the
        // count of 1 below would then fail.
        pumpMessages (50);

        EXPECT_EQ (catalogue.fileRequests().size(), requestsBefore);
        // There is no Downloading state: without addresses no file can start, and the pass goes
        // from the preparation straight to Ready.
        EXPECT_EQ (statesOf (run.delegate), (std::vector<std::pair<int, double>> { st (S::PreparingDownload, 1.0), st (S::Ready, 1.0),
                                                                                   st (S::Ready, 1.0) }));
        EXPECT_EQ (run.delegate.getNumAssetsReady(), 1);
        // Only package 1 lacks a sample. The other missing file belongs to the effect pack, which
        // is not among the packages.
        EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 2, 3 }));

        const auto reports = run.alert.getMessages();

        if (c.error != nullptr)
        {
            ASSERT_EQ (reports.size(), 1u);
            // rfind from position 0 matches only at the start, so the wording after the prefix is
            // left open.
            EXPECT_EQ (reports[0].rfind (c.error, 0), 0u) << reports[0];
        }
        else
        {
            EXPECT_TRUE (reports.empty());
        }
    }
}

TEST (AssetDownloader, DownloadsPreparedOnAWorkerStartOnTheMessageThread)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    // The smallest file, from the local service: started on the worker, it
    // could finish, and its item be destroyed on the message thread, before
    // the worker had stored the transfer in it.
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE (round);
        // Removed in each round, because the round before has fetched it again.
        CatalogueService::inStore ("2/cover.png").deleteFile();
        const auto requestsBefore = catalogue.fileRequests().size();

        RecordingDelegate delegate;
        AssetManager manager (&catalogue.server, nullptr);
        manager.delegate = &delegate;

        // Both the check and the download are called on the worker: the callback of fetchCatalogue
        // runs before the thread ends, so the queue is already filled after the join.
        std::thread worker ([&manager]
                            {
                                manager.fetchCatalogue ([&manager] (bool ok, int, bool needsDownload)
                                                        {
                                                            if (ok && needsDownload)
                                                                manager.downloadAssets();
                                                        });
                            });
        worker.join();

        // The worker has queued the file and returned; nothing was fetched
        // on it.
        EXPECT_EQ (catalogue.fileRequests().size(), requestsBefore);
        // The file is queued and the pass counts as running although no transfer has begun; the
        // start waits for the message loop, which has not run yet.
        EXPECT_EQ (manager.downloader->getNumQueued(), 1);
        EXPECT_TRUE (manager.downloader->isRunning());

        ASSERT_TRUE (delegate.waitForAssetsReady());
        pumpMessages (20);
        EXPECT_EQ (delegate.getNumAssetsReady(), 1);
        // Exactly one more request: the start handed over to the message thread must not take
        // place twice.
        EXPECT_EQ (catalogue.fileRequests().size(), requestsBefore + 1);
        EXPECT_TRUE (sameBytes (CatalogueService::inStore ("2/cover.png"), catalogue.servedFile ("2/cover.png")));
        EXPECT_FALSE (manager.downloader->isRunning());
        EXPECT_EQ (manager.downloader->getNumQueued(), 0);
    }
}

TEST (AssetDownloader, SkipDuringASlowDownloadEndsThePassOnce)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    // whoosh.wav is queued last and so fetched first. The other two are still in the queue when
    // the Skip comes, and they must never be requested.
    for (const auto* path : { "1/kick.wav", "2/snare.flac", "FX_7/whoosh.wav" })
        CatalogueService::inStore (path).deleteFile();

    // The first file fetched sends a little, then stalls.
    catalogue.service.script ({ { "path", "files/FX_7/whoosh.wav" }, { "partial", 2000 }, { "stall", 5 } });

    CheckedManager run (catalogue);
    run.manager.downloadAssets();
    catalogue.service.waitForRequests ("files/FX_7/whoosh.wav", 1);
    pumpMessages (100);
    ASSERT_TRUE (run.manager.downloader->isRunning());
    EXPECT_EQ (run.manager.downloader->countCompletePacks(), 0);

    run.manager.downloader->cancel();

    // Read without pumping in between: cancel itself ends the pass and makes the ready call before
    // it returns.
    EXPECT_EQ (run.delegate.getNumAssetsReady(), 1);
    EXPECT_FALSE (run.manager.downloader->isRunning());
    EXPECT_EQ (run.manager.downloader->getNumQueued(), 0);

    // Nothing arrives later, and a second Skip has no pass to end.
    pumpMessages (300);
    run.manager.downloader->cancel();

    EXPECT_EQ (statesOf (run.delegate), (std::vector<std::pair<int, double>> { st (S::PreparingDownload, 1.0), st (S::Downloading, 0.0),
                                                                               st (S::Ready, 1.0), st (S::Ready, 1.0) }));
    EXPECT_EQ (run.delegate.getNumAssetsReady(), 1);
    EXPECT_TRUE (run.delegate.getLastFailures().empty());
    EXPECT_EQ (catalogue.fileRequests(), (std::vector<std::string> { "FX_7/whoosh.wav" }));
    EXPECT_FALSE (CatalogueService::inStore ("FX_7/whoosh.wav").exists()) << "the partial file is gone";
    // Packages 1 and 2 each lack a sample that was skipped. The list of failures stays empty all
    // the same, since a skipped file has not failed.
    EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 3 }));

    // The next start finds the skipped files missing again.
    CheckedManager next (catalogue);
    EXPECT_TRUE (next.check.needsDownload);
    // Package 3 alone: the two other packages and the effect pack each lack a file.
    EXPECT_EQ (next.check.completePacks, 1);
}

TEST (AssetDownloader, AFileInFlightTakesItsPlaceInTheStoreOnlyWhenComplete)
{
    CatalogueService catalogue;
    catalogue.fillStore();
    CatalogueService::inStore ("FX_7/whoosh.wav").deleteFile();
    const auto folder = CatalogueService::inStore ("FX_7");
    // The flags do not ask to ignore hidden files, so a download file whose name begins with a dot
    // is counted too. The comparison below relies on that to see it appear and go.
    const auto filesBefore = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size();

    catalogue.service.script ({ { "path", "files/FX_7/whoosh.wav" }, { "partial", 2000 }, { "stall", 5 } });

    CheckedManager run (catalogue);
    run.manager.downloadAssets();
    catalogue.service.waitForRequests ("files/FX_7/whoosh.wav", 1);

    // Wait, without running the loop, until the transfer has made its file
    // wherever the downloader writes.
    const auto arrived = [&folder, filesBefore]
    { return folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size() > filesBefore; };

    const auto end = juce::Time::getMillisecondCounter() + 5000;

    while (! arrived() && juce::Time::getMillisecondCounter() < end)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    ASSERT_TRUE (arrived());

    // Were the program to die now, the next start must find the file missing,
    // not a truncated one that counts as present.
    EXPECT_FALSE (CatalogueService::inStore ("FX_7/whoosh.wav").exists());

    run.manager.downloader->cancel();
    // Lets anything the cancelled transfer may have posted run before the folder is counted again.
    pumpMessages (100);

    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), filesBefore)
        << "nothing is left beside the store's files";

    CheckedManager next (catalogue);
    EXPECT_TRUE (next.check.needsDownload);
    // The scripted answer was used up by the first request, so this pass gets the whole file.
    next.manager.downloadAssets();
    ASSERT_TRUE (next.delegate.waitForAssetsReady());
    EXPECT_TRUE (sameBytes (CatalogueService::inStore ("FX_7/whoosh.wav"), catalogue.servedFile ("FX_7/whoosh.wav")));
}

TEST (AssetDownloader, ACompletionPostedBeforeSkipDoesNothing)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    for (const auto* path : { "1/kick.wav", "2/snare.flac", "FX_7/whoosh.wav" })
        CatalogueService::inStore (path).deleteFile();

    CheckedManager run (catalogue);

    // The first file starts here, on the message thread; the loop does not
    // run until after the Skip, so its completion is still waiting then.
    run.manager.downloadAssets();
    // The full size under the final name shows that the transfer is over, while its completion
    // cannot have been handled because the loop has not run.
    ASSERT_TRUE (waitForFileSize (CatalogueService::inStore ("FX_7/whoosh.wav"), catalogue.servedFile ("FX_7/whoosh.wav").getSize()));
    // The file can be in place slightly before its completion is posted. The pause lets the
    // posting happen, so that the Skip really comes after it.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));

    run.manager.downloader->cancel();
    pumpMessages (300);

    EXPECT_EQ (statesOf (run.delegate), (std::vector<std::pair<int, double>> { st (S::PreparingDownload, 1.0), st (S::Downloading, 0.0),
                                                                               st (S::Ready, 1.0), st (S::Ready, 1.0) }));
    EXPECT_EQ (run.delegate.getNumAssetsReady(), 1);
    // Had the waiting completion been acted on, it would have started the next file in the queue,
    // 2/snare.flac, and a second request would be logged.
    EXPECT_EQ (catalogue.fileRequests(), (std::vector<std::string> { "FX_7/whoosh.wav" }));
    EXPECT_TRUE (sameBytes (CatalogueService::inStore ("FX_7/whoosh.wav"), catalogue.servedFile ("FX_7/whoosh.wav")))
        << "a transfer that completed before the Skip keeps its file";
    EXPECT_EQ (run.manager.downloader->countCompletePacks(), 0) << "no count is lowered after the Skip";
}

TEST (AssetDownloader, AnIncompleteTransferLeavesNoFileAndIsFetchedAgain)
{
    const struct
    {
        const char* name;
        // With "partial" the body breaks off after that many bytes although the status was 200, so
        // a good status alone must not make a file count as complete.
        nlohmann::json script;
        bool listed; // among the failures (not brought into the store)
    } cases[] = {
        { "broken off under status 200", { { "partial", 1000 } }, true },
        { "broken off at once", { { "partial", 0 } }, true },
        { "dropped unanswered", { { "close", true } }, true },
    };

    CatalogueService catalogue;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Puts the store back in full, so that each row lacks only the one file deleted next.
        catalogue.fillStore();
        CatalogueService::inStore ("2/snare.flac").deleteFile();

        auto script = c.script;
        script["path"] = "files/2/snare.flac";
        catalogue.service.script (script);

        {
            // The enclosing block ends this manager before the second one checks the same store,
            // as a restart of the program would.
            CheckedManager run (catalogue);
            run.manager.downloadAssets();
            ASSERT_TRUE (run.delegate.waitForAssetsReady());

            EXPECT_FALSE (CatalogueService::inStore ("2/snare.flac").exists());
            EXPECT_EQ (run.delegate.getLastFailures().size(), c.listed ? 1u : 0u);
            // Package 2 is dropped for this run only; the second pass below fetches the file and
            // brings the package back.
            EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 1, 3 }));
        }

        CheckedManager again (catalogue);
        EXPECT_TRUE (again.check.needsDownload);
        again.manager.downloadAssets();
        ASSERT_TRUE (again.delegate.waitForAssetsReady());

        EXPECT_TRUE (sameBytes (CatalogueService::inStore ("2/snare.flac"), catalogue.servedFile ("2/snare.flac")));
        EXPECT_EQ (packageIdsOf (again.manager), (std::vector<int> { 1, 2, 3 }));
    }
}

TEST (AssetDownloader, DestroyingTheManagerMidDownloadStopsTheTransferAndItsFile)
{
    CatalogueService catalogue;
    catalogue.fillStore();
    CatalogueService::inStore ("1/kick.wav").deleteFile();
    catalogue.service.script ({ { "path", "files/1/kick.wav" }, { "partial", 3000 }, { "stall", 5 } });

    // Declared outside the block so that it outlives the manager: a ready call made during or
    // after the manager's destruction would still be recorded and counted.
    RecordingDelegate delegate;

    {
        AssetManager manager (&catalogue.server, nullptr);
        manager.delegate = &delegate;
        ASSERT_TRUE (runCatalogueCheck (manager).needsDownload);
        manager.downloadAssets();
        catalogue.service.waitForRequests ("files/1/kick.wav", 1);
        // Lets the transfer get under way before the end of the block destroys the manager.
        pumpMessages (50);
    }

    // Runs whatever the transfer had posted. A completion that still reached for the destroyed
    // manager would do so here.
    pumpMessages (200);
    EXPECT_FALSE (CatalogueService::inStore ("1/kick.wav").exists());
    // Destruction is not a Skip: the pass ends without telling the delegate that the assets are
    // ready.
    EXPECT_EQ (delegate.getNumAssetsReady(), 0);
}

TEST (AssetDownloader, PackKeysTellPackagesFromEffectPacks)
{
    Package package;
    package.id = 12;
    // The id is the same as the package's on purpose, so only the first half of the key, 0 for a
    // package and 1 for an effect pack, tells the two apart.
    FXPack fxPack;
    fxPack.id = 12;

    EXPECT_EQ (packKeyOf (&package), (PackKey { 0, 12 }));
    EXPECT_EQ (packKeyOf (&fxPack), (PackKey { 1, 12 }));
    EXPECT_EQ (packKeyOf (nullptr), (PackKey { 0, 0 }));
    EXPECT_TRUE (packKeyOf (&package) < packKeyOf (&fxPack));
    // The kind is compared before the id: { 0, 13 } comes before { 1, 2 } although 13 is greater
    // than 2.
    EXPECT_TRUE ((PackKey { 0, 13 }) < (PackKey { 1, 2 }));
    // A key is not less than itself, which ordered containers need in order to recognise equal
    // keys.
    EXPECT_FALSE ((PackKey { 1, 2 }) < (PackKey { 1, 2 }));
}

namespace
{
using Clock = std::chrono::steady_clock;

// Uses the steady clock, so setting the system time during a test cannot change the result.
long long msSince (Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

/** The hidden download files anywhere in the store. */
std::vector<std::string> partFilesInStore()
{
    std::vector<std::string> names;

    // The search goes down into the package and FX_ folders and takes names that begin with a dot
    // and end in .part. An empty result means that no transfer has left anything behind.
    for (const auto& entry : juce::RangedDirectoryIterator (CatalogueService::store(), true, ".*.part", juce::File::findFiles))
        names.push_back (entry.getFile().getRelativePathFrom (CatalogueService::store()).toStdString());

    return names;
}

/** Every sample file the catalogue names (samples, sonic logos, previews,
    effect samples), sorted: what a first run fetches besides the covers. */
std::vector<std::string> everySampleName (const CatalogueService& catalogue)
{
    const auto json = nlohmann::json::parse (catalogue.folder.getChildFile ("catalogue.json").loadFileAsString().toStdString());
    std::vector<std::string> names;

    // Bare names without their folder, because they are compared with the names in the list of
    // failures.
    for (const auto& sample : json["samples"])
        names.push_back (sample["name"]);

    for (const auto& package : json["packages"])
    {
        names.push_back (package["sonicLogo"]);
        names.push_back (package["preview"]);
    }

    for (const auto& sample : json["fxSamples"])
        names.push_back (sample["name"]);

    std::sort (names.begin(), names.end());
    return names;
}

// Takes a copy, so the caller's list keeps its order. Used where only the content of a list
// matters.
std::vector<std::string> sorted (std::vector<std::string> names)
{
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

TEST (AssetDownloader, AServiceSilentBeforeItsHeadersLeavesTheMessageThreadFreeAndSkipEndsThePassAtOnce)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    for (const auto* path : { "1/kick.wav", "2/snare.flac", "FX_7/whoosh.wav" })
        CatalogueService::inStore (path).deleteFile();

    // The first file fetched: the service says nothing for a long while, far
    // longer than anything here may take on the busiest machine.
    constexpr int serviceSilentMs = 120000;
    // The script counts in seconds and setTimeout in milliseconds: 120000 / 1000 = 120.
    catalogue.service.script ({ { "path", "files/FX_7/whoosh.wav" }, { "delay", serviceSilentMs / 1000 } });

    CheckedManager run (catalogue);
    // As long as the silence itself, so that a time-out cannot end the file first and be taken for
    // the work of the Skip.
    run.manager.downloader->setTimeout (serviceSilentMs);
    const auto started = Clock::now();
    run.manager.downloadAssets();
    // The bound is 60 s. A start that waited for the answer would take 120 s, while a merely slow
    // machine stays far below it.
    EXPECT_LT (msSince (started), serviceSilentMs / 2) << "starting a file never waits for the service";

    catalogue.service.waitForRequests ("files/FX_7/whoosh.wav", 1);
    ASSERT_TRUE (run.manager.downloader->isRunning());

    // Posted messages and timers keep running while the file waits.
    std::atomic<int> posted { 0 }, timed { 0 };
    // One callback goes through the message queue and one through a timer; both can run only if
    // the message thread is not held up by the waiting file.
    juce::MessageManager::callAsync ([&posted] { ++posted; });
    juce::Timer::callAfterDelay (20, [&timed] { ++timed; });
    const auto end = Clock::now() + std::chrono::seconds (30);

    // Pumps in short turns until both have run, for at most 30 s, so the test does not depend on
    // one fixed delay being long enough.
    while ((posted == 0 || timed == 0) && Clock::now() < end)
        pumpMessages (10);

    EXPECT_EQ (posted.load(), 1);
    EXPECT_EQ (timed.load(), 1);
    // Still running and not yet ready: the callbacks ran while the file was waiting, not after it
    // had been given up.
    EXPECT_TRUE (run.manager.downloader->isRunning());
    EXPECT_EQ (run.delegate.getNumAssetsReady(), 0);

    const auto skipped = Clock::now();
    run.manager.downloader->cancel();
    EXPECT_LT (msSince (skipped), serviceSilentMs / 2) << "Skip never waits for the service";
    EXPECT_EQ (run.delegate.getNumAssetsReady(), 1);
    // Checked before the loop runs again, so cancel must already have cleared away the hidden
    // download file when it returns.
    EXPECT_TRUE (partFilesInStore().empty());

    pumpMessages (300);
    EXPECT_EQ (run.delegate.getNumAssetsReady(), 1);
    EXPECT_FALSE (CatalogueService::inStore ("FX_7/whoosh.wav").exists());
    EXPECT_EQ (catalogue.fileRequests(), (std::vector<std::string> { "FX_7/whoosh.wav" }));
}

TEST (AssetDownloader, AFileThatFallsSilentTimesOutAndIsListedAsFailed)
{
    const struct
    {
        const char* name;
        nlohmann::json script;
    } cases[] = {
        { "silent before its headers", { { "delay", 60 } } },
        { "silent during its body", { { "partial", 1000 }, { "stall", 60 } } },
    };

    CatalogueService catalogue;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        catalogue.fillStore();
        // Of the two files snare.flac is queued later and so fetched first. That kick.wav arrives
        // therefore shows that the pass went on after the time-out.
        CatalogueService::inStore ("1/kick.wav").deleteFile();
        CatalogueService::inStore ("2/snare.flac").deleteFile();

        auto script = c.script;
        script["path"] = "files/2/snare.flac";
        catalogue.service.script (script);

        CheckedManager run (catalogue);
        // Half a second against a silence of 60 s, so the client is the one that gives up.
        run.manager.downloader->setTimeout (500);
        const auto started = Clock::now();
        run.manager.downloadAssets();
        ASSERT_TRUE (run.delegate.waitForAssetsReady (1, 60000));

        // Given up after the time-out, long before the service would have
        // gone on; the pass then goes on with the next file.
        EXPECT_LT (msSince (started), 30000);
        EXPECT_EQ (namesOf (run.delegate.getLastFailures()), (std::vector<std::string> { "snare.flac" }));
        EXPECT_FALSE (CatalogueService::inStore ("2/snare.flac").exists());
        EXPECT_TRUE (sameBytes (CatalogueService::inStore ("1/kick.wav"), catalogue.servedFile ("1/kick.wav")));
        EXPECT_TRUE (partFilesInStore().empty());
        EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 1, 3 }));
        // Package 1, completed by kick.wav, and the two packs that lacked nothing: package 3 and
        // the effect pack.
        EXPECT_EQ (run.manager.countCompletePacks(), 3) << "the pack with the silent file stays incomplete";
    }
}

TEST (AssetDownloader, AnAnswerWithoutEndOrPastTheDisksMarginIsGivenUpListedAndLeavesNoPartFile)
{
    // 2 << 20 is 2097152 bytes, or 2 MiB. The endless answers run past it, and the stated length
    // of 5000000000 lies far beyond it.
    const juce::int64 bound = 2 << 20;
    const struct
    {
        const char* name;
        nlohmann::json script;
        // Zero leaves only the size bound at work. Half the largest int64 is more than any disk
        // has free, and still leaves room to add a file's size without overflow.
        juce::int64 margin;
    } cases[] = {
        { "zeros for ever, no length stated", { { "endless", true } }, 0 },
        { "zeros for ever, a length beyond the bound stated", { { "endless", true }, { "length", 5000000000 } }, 0 },
        { "a file the disk cannot take with its margin", nullptr, std::numeric_limits<juce::int64>::max() / 2 },
    };

    CatalogueService catalogue;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        catalogue.fillStore();
        CatalogueService::inStore ("1/kick.wav").deleteFile();
        CatalogueService::inStore ("2/snare.flac").deleteFile();

        // The disk row has no script: the service answers normally, and the margin alone makes the
        // file fail.
        if (! c.script.is_null())
        {
            auto script = c.script;
            script["path"] = "files/2/snare.flac";
            catalogue.service.script (script);
        }

        const auto requestsBefore = catalogue.fileRequests().size();
        CheckedManager run (catalogue);
        run.manager.downloader->setLimits (bound, c.margin);
        run.manager.downloadAssets();
        ASSERT_TRUE (run.delegate.waitForAssetsReady (1, 60000));

        // The pass goes on past the file and ends; the file is named with
        // the other failures, and nothing of it stays.
        const auto diskShort = c.margin > 0;
        // The margin applies to each file of the pass, so in the disk row kick.wav fails as well.
        // In the endless rows only the scripted file does.
        EXPECT_EQ (namesOf (run.delegate.getLastFailures()),
                   (diskShort ? std::vector<std::string> { "snare.flac", "kick.wav" } : std::vector<std::string> { "snare.flac" }));
        EXPECT_FALSE (CatalogueService::inStore ("2/snare.flac").exists());
        EXPECT_TRUE (partFilesInStore().empty());
        const auto requests = catalogue.fileRequests();
        // Both files are requested in every row, the disk row included, so one file given up does
        // not stop the pass from asking for the next.
        EXPECT_EQ (std::vector<std::string> (requests.begin() + static_cast<long> (requestsBefore), requests.end()),
                   (std::vector<std::string> { "2/snare.flac", "1/kick.wav" }));
        EXPECT_EQ (sameBytes (CatalogueService::inStore ("1/kick.wav"), catalogue.servedFile ("1/kick.wav")), ! diskShort);
        // In the disk row packages 1 and 2 both lack a sample and only package 3 stays; otherwise
        // package 1 got its file back.
        EXPECT_EQ (packageIdsOf (run.manager), (diskShort ? std::vector<int> { 3 } : std::vector<int> { 1, 3 }));
    }
}

TEST (AssetDownloader, AFailedAddressRequestOnAFirstRunListsEverySample)
{
    // A well-formed answer with no addresses in it. The rows that use it send only its first 10
    // bytes, so what arrives is not valid JSON.
    const auto someAddresses = nlohmann::json { { "packages", nlohmann::json::array() },
                                                { "samples", nlohmann::json::array() },
                                                { "fxSamples", nlohmann::json::array() } };
    const struct
    {
        const char* name;
        nlohmann::json script;
    } cases[] = {
        { "401", { { "status", 401 } } },
        { "500", { { "status", 500 } } },
        { "time-out", { { "delay", 4 } } },
        { "malformed JSON", { { "body", "{\"samples\": [" } } },
        { "errCode null", { { "json", { { "errCode", nullptr } } } } },
        { "truncated", { { "json", someAddresses }, { "partial", 10 } } },
        { "stalled", { { "json", someAddresses }, { "partial", 10 }, { "stall", 4 } } },
        { "dropped", { { "close", true } } },
        { "empty 200", { { "body", "" } } },
    };

    CatalogueService catalogue;
    // A server of its own with a limit of 1000 ms, so the rows that hold back for 4 s run into the
    // time-out without slowing the test much.
    Server quick (catalogue.service.getBaseUrl(), 1000);
    const auto user = LocalService::defaultUser();
    quick.login (juce::String::fromUTF8 (user.mail.c_str()), juce::String::fromUTF8 (user.password.c_str()), [] (Server::LoginState) {});
    const auto expected = everySampleName (catalogue);
    // 20 + 19 + 19 samples, 3 sonic logos, 3 previews and 3 effect samples make 67. Covers are
    // left out, since a failed cover is not listed.
    ASSERT_EQ (expected.size(), 67u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An empty store makes each row a first run, in which every file is wanted.
        CatalogueService::store().deleteRecursively();

        RecordingAlert alert;
        RecordingDelegate delegate;
        AssetManager manager (&quick, &alert);
        manager.delegate = &delegate;
        const auto check = runCatalogueCheck (manager);
        ASSERT_TRUE (check.ok && check.needsDownload);

        auto script = c.script;
        script["path"] = "api/v2/private/assets";
        catalogue.service.script (script);

        std::thread worker ([&manager] { manager.downloadAssets(); });
        worker.join();
        ASSERT_TRUE (delegate.waitForAssetsReady());

        // The user learns that nothing could be fetched, file by file.
        EXPECT_EQ (sorted (namesOf (delegate.getLastFailures())), expected);
        EXPECT_TRUE (packageIdsOf (manager).empty());
        // With every package dropped the selection must be null, not a pointer to a package that
        // is gone.
        EXPECT_EQ (manager.selectedPackage, nullptr);
        // Compared with nothing rather than with an earlier count: no row may request a file, so
        // the log stays empty throughout.
        EXPECT_TRUE (catalogue.fileRequests().empty());
    }

    // Nothing was kept, so the next start fetches everything.
    CheckedManager next (catalogue);
    EXPECT_EQ (next.check.completePacks, 0);
    next.manager.downloadAssets();
    ASSERT_TRUE (next.delegate.waitForAssetsReady());
    EXPECT_TRUE (next.delegate.getLastFailures().empty());
    EXPECT_EQ (packageIdsOf (next.manager), (std::vector<int> { 1, 2, 3 }));
}

TEST (AssetDownloader, NamesUpTo249BytesAreStoredAndLongerOnesAreRefusedWithAnAlert)
{
    CatalogueService catalogue;

    for (const size_t length : { 249u, 250u, 255u, 256u })
    {
        SCOPED_TRACE (length);
        // ".wav" takes 4 of the bytes, so a length of 249 gives 245 letters and the extension.
        const auto name = std::string (length - 4, 'k') + ".wav";
        // A leading dot and .part, as on the hidden download files, add 6 bytes: 249 becomes 255,
        // the longest name that common Linux file systems take, and 250 would become 256.
        const bool storable = length <= 249;
        // Each row edits the catalogue and the addresses, so it starts from the unedited texts.
        catalogue.restoreTexts();
        catalogue.fillStore();

        // Sample 101 of package 1 takes the long name.
        catalogue.editCatalogue ([&name] (nlohmann::json& json)
                                 {
                                     for (auto& sample : json["samples"])
                                         if (sample["id"] == 101)
                                             sample["name"] = name;
                                 });
        // The name comes from the catalogue and the address from the assets answer. Both are
        // changed together, so that the renamed sample has an address that fits it.
        catalogue.editAssets ([&name] (nlohmann::json& json)
                              {
                                  for (auto& sample : json["samples"])
                                      if (sample["id"] == 101)
                                          sample["sampleUrl"] = "{{BASE_URL}}files/1/" + name;
                              });

        if (storable)
        {
            // Only a storable name needs a file to serve, since a refused one must never be
            // requested.
            ASSERT_TRUE (catalogue.servedFile ("1/kick.wav").copyFileTo (catalogue.servedFile ("1/" + juce::String (name))));
        }

        const auto requestsBefore = catalogue.fileRequests().size();
        CheckedManager run (catalogue);
        // The store was filled before the rename, so a storable name is the one file missing from
        // it. A refused name is not wanted at all, and then nothing is left to fetch.
        EXPECT_EQ (run.check.needsDownload, storable);
        run.manager.downloadAssets();
        ASSERT_TRUE (run.delegate.waitForAssetsReady());

        // A refused name is not a failed download: the alert reports it, the list of failures
        // stays empty and package 1 is kept.
        EXPECT_TRUE (run.delegate.getLastFailures().empty());
        EXPECT_EQ (packageIdsOf (run.manager), (std::vector<int> { 1, 2, 3 }));

        if (storable)
        {
            EXPECT_TRUE (run.alert.getReports().empty());
            EXPECT_TRUE (sameBytes (CatalogueService::inStore ("1/" + juce::String (name)), catalogue.servedFile ("1/kick.wav")));
            EXPECT_EQ (run.manager.packages->front().samples.front()->name, name);
        }
        else
        {
            EXPECT_EQ (run.alert.getMessages(), (std::vector<std::string> { "File : " + name + " / unsafe file name" }));
            EXPECT_EQ (catalogue.fileRequests().size(), requestsBefore);
        }
    }
}
