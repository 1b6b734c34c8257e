/*
 * Exercises AssetManager, from picking samples out of a loaded package to full passes over a store
 * on disk. A pass starts with fetchCatalogue, which fills the package lists and tells its callback
 * whether files are missing; downloadAssets or downloadsFinished follows, and validation cuts the
 * list down to usable packages before one assetsReady call. RecordingDelegate and RecordingAlert
 * collect what the manager reports, while CatalogueService supplies answers and served files. The
 * store and the request log outlast a single case, so loops that change them reset the store or
 * note the log's length before building a new manager.
 */
#include "services/assets/AssetManager.h"

#include "support/AssetTestSupport.h"
#include "support/MediaFixtures.h"
#include "support/RecordingAlert.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace
{
// Gives the manager a package list built by hand, so lookup and shuffling run without a server.
// Package 1 holds the ids 100 to 111 plus a sonic logo and a preview; package 2 holds no samples.
struct SelectionFixture : public ::testing::Test
{
    SelectionFixture()
    {
        for (int i = 0; i < 12; ++i)
        {
            owned.push_back (std::make_unique<Sample> ("s" + std::to_string (i) + ".wav"));
            owned.back()->id = 100 + i;
        }

        // Sized before any address is taken: tests keep &packages[0] in selectedPackage, and a
        // later growth of the vector could move its elements and leave that pointer dangling.
        packages.resize (2);
        packages[0].id = 1;
        packages[0].sonicLogo->id = 900;
        packages[0].preview->id = 901;

        for (auto& sample : owned)
            packages[0].samples.push_back (sample.get());

        packages[1].id = 2;
        manager.packages = &packages;
    }

    // Packages hold raw Sample pointers, so the samples are owned here. Members are destroyed in
    // reverse order: the manager goes first, then the packages, then the samples they point at.
    std::vector<std::unique_ptr<Sample>> owned;
    std::vector<Package> packages;
    AssetManager manager;
};
} // namespace

// Ids 900 and 901 exist in package 1 but sit outside its samples list, and id 100 exists but not
// in package 2, so those lookups must give null. The last sample is 100 + 11 = 111, which makes
// 112 the first id past the end.
TEST_F (SelectionFixture, LookupFindsOnlyTheSelectedPackagesOwnSamples)
{
    const struct
    {
        Package* selected;
        int id;
        const char* expected; // name, or null for no sample
    } cases[] = {
        { nullptr, 100, nullptr },
        { &packages[0], 100, "s0.wav" },
        { &packages[0], 111, "s11.wav" },
        { &packages[0], 112, nullptr },
        { &packages[0], 900, nullptr }, // sonic logo
        { &packages[0], 901, nullptr }, // preview
        { &packages[0], -1, nullptr },
        { &packages[1], 100, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        manager.selectedPackage = c.selected;
        const auto* found = manager.findSampleById (c.id);
        // Both sides fall back to the same text, so a null result can be compared like a name and
        // a failure prints names instead of addresses.
        EXPECT_EQ (found != nullptr ? found->name : "none", c.expected != nullptr ? c.expected : "none");
    }
}

TEST_F (SelectionFixture, ShuffledSamplesAreFreshPermutationsOfTheSelectedPackage)
{
    EXPECT_TRUE (manager.getShuffledSamples().empty());

    manager.selectedPackage = &packages[0];
    const auto inOrder = packages[0].samples;
    // A multiset ignores order but keeps counts, so a shuffle that lost one sample and repeated
    // another would be caught even though the list still had twelve entries.
    const std::multiset<Sample*> expected (inOrder.begin(), inOrder.end());
    std::set<std::vector<Sample*>> orders;

    for (int i = 0; i < 20; ++i)
    {
        const auto shuffled = manager.getShuffledSamples();
        EXPECT_EQ (std::multiset<Sample*> (shuffled.begin(), shuffled.end()), expected);
        // Equal orders collapse into one entry, so the size of the set is the number of different
        // permutations seen.
        orders.insert (shuffled);
    }

    // Twenty orders of twelve samples all alike would mean no shuffling.
    EXPECT_GT (orders.size(), 1u);
    // The shuffle has to work on a copy: the package's own list must keep its order after twenty
    // calls.
    EXPECT_EQ (packages[0].samples, inOrder);

    manager.selectedPackage = &packages[1];
    EXPECT_TRUE (manager.getShuffledSamples().empty());
}

// With zero or one element there is nothing to swap, which is where index arithmetic such as size
// minus one could go wrong.
TEST (SampleShuffle, ShortListsStayAsTheyAre)
{
    std::vector<Sample*> empty;
    shuffleSamples (empty);
    EXPECT_TRUE (empty.empty());

    Sample only;
    std::vector<Sample*> one { &only };
    shuffleSamples (one);
    EXPECT_EQ (one, std::vector<Sample*> { &only });
}

// Equal addresses show that both threads got one manager. Five known formats with five different
// names show that registration ran once: a second round of the same five would raise the count to
// ten while the names stayed at five.
TEST (AudioFormats, RacingFirstCallsShareOneManagerWithEachBasicFormatOnce)
{
    juce::AudioFormatManager* seen[2] = {};
    // Each thread writes its own array element, and both joins come before either element is read,
    // so the test adds no race of its own.
    std::thread first ([&seen] { seen[0] = &getAudioFormatManager(); });
    std::thread second ([&seen] { seen[1] = &getAudioFormatManager(); });
    first.join();
    second.join();

    ASSERT_EQ (seen[0], seen[1]);
    auto& manager = *seen[0];

    std::set<juce::String> names;

    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        names.insert (manager.getKnownFormat (i)->getFormatName());

    EXPECT_EQ (manager.getNumKnownFormats(), 5);
    EXPECT_EQ (names.size(), 5u);
    EXPECT_EQ (manager.getDefaultFormat()->getFormatName(), "WAV file");

    // createFileWithoutCheckingPath accepts a bare name that is no absolute path. Only the
    // extension is used, and no such file is opened.
    for (const auto* extension : { "x.wav", "x.aiff", "x.flac", "x.ogg", "x.mp3" })
        EXPECT_NE (manager.findFormatForFileExtension (juce::File::createFileWithoutCheckingPath (extension).getFileExtension()), nullptr) << extension;
}

//==============================================================================
// Catalogue check

namespace
{
const int readyState = static_cast<int> (AssetLoadState::Ready);

// Drops the sample records of one package by erase-remove and leaves the package record itself,
// which gives a package that is listed but owns no samples.
void removeSamplesOf (nlohmann::json& catalogue, int packageId)
{
    auto& samples = catalogue["samples"];
    samples.erase (std::remove_if (samples.begin(), samples.end(),
                                   [packageId] (const nlohmann::json& s) { return s["package"] == packageId; }),
                   samples.end());
}

// Returns a reference into the catalogue, so assigning through it edits the document. An unknown
// id throws, so a mistyped case fails loudly instead of editing nothing.
nlohmann::json& packageIn (nlohmann::json& catalogue, int id)
{
    for (auto& package : catalogue["packages"])
        if (package["id"] == id)
            return package;

    throw std::out_of_range ("no such package");
}

// Keeps the JsonError messages in the order they were reported. Other alert types are left out,
// which is why some tests also check the total number of reports.
std::vector<std::string> jsonErrors (const RecordingAlert& alert)
{
    std::vector<std::string> messages;

    for (const auto& report : alert.getReports())
        if (report.type == AlertType::JsonError)
            messages.push_back (report.message);

    return messages;
}

/** One pass as the onboarding page runs it: the check on a worker, then the
    download or the validation, until assetsReady. */
void runPass (AssetManager& manager, RecordingDelegate& delegate)
{
    std::thread worker ([&manager]
                        {
                            manager.fetchCatalogue ([&manager] (bool ok, int, bool needsDownload)
                                                    {
                                                        // A failed check starts neither step, so assetsReady
                                                        // would not come and the wait below would report it.
                                                        if (ok && needsDownload)
                                                            manager.downloadAssets();
                                                        else if (ok)
                                                            manager.downloadsFinished ({});
                                                    });
                        });
    worker.join();
    // Joining the worker is not enough, because a download goes on after downloadAssets has
    // returned. An ASSERT in a void helper leaves only the helper, so after a failure here the
    // calling test still runs its own checks.
    ASSERT_TRUE (delegate.waitForAssetsReady());
}
} // namespace

// Breaks the store or the catalogue in one place per case and runs only the check, without the
// download or validation that would follow. The sonic logo cases show that its place is the
// store's root: a copy in folder 1 does not count.
TEST (CatalogueCheck, CountsCompletePacksAndNotesMissingFiles)
{
    CatalogueService catalogue;

    const struct
    {
        const char* name;
        bool fill;
        std::function<void (CatalogueService&)> prepare;
        // Packages and effect packs are counted together, so a full store gives 3 + 1 = 4, and one
        // absent or empty file takes its whole pack out, giving 3. In an empty store, an effect
        // pack that lists no samples has nothing to miss, so it alone counts and gives 1.
        int completePacks;
        bool needsDownload;
    } cases[] = {
        { "empty store", false, {}, 0, true },
        { "every file present", true, {}, 4, false },
        { "zero-length sample", true, [] (CatalogueService&) { CatalogueService::inStore ("1/kick.wav").replaceWithText ({}); }, 3, true },
        { "missing cover", true, [] (CatalogueService&) { CatalogueService::inStore ("2/cover.png").deleteFile(); }, 3, true },
        { "missing preview", true, [] (CatalogueService&) { CatalogueService::inStore ("1/preview.flac").deleteFile(); }, 3, true },
        { "missing sonic logo in the root", true, [] (CatalogueService&) { CatalogueService::inStore ("sonic_logo_3.wav").deleteFile(); }, 3, true },
        { "sonic logo in its package's folder only", true,
          [] (CatalogueService&) { CatalogueService::inStore ("sonic_logo_1.wav").moveFileTo (CatalogueService::inStore ("1/sonic_logo_1.wav")); }, 3, true },
        { "missing effect sample", true, [] (CatalogueService&) { CatalogueService::inStore ("FX_7/impact.flac").deleteFile(); }, 3, true },
        { "effect pack without samples, empty store", false,
          [] (CatalogueService& c) { c.editCatalogue ([] (nlohmann::json& j) { j["fxSamples"] = nlohmann::json::array(); }); }, 1, true },
        { "package without preview or cover names", true,
          [] (CatalogueService& c)
          {
              c.editCatalogue ([] (nlohmann::json& j)
                               {
                                   // An empty string and null are two ways for a record to name no
                                   // file. Both files are deleted as well, so the count stays at 4
                                   // only if the check does not ask for them.
                                   packageIn (j, 1)["preview"] = "";
                                   packageIn (j, 1)["imageName"] = nullptr;
                               });
              CatalogueService::inStore ("1/preview.flac").deleteFile();
              CatalogueService::inStore ("1/cover.png").deleteFile();
          },
          4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One service is shared by all cases, so the store is wiped and the catalogue texts are
        // put back first; otherwise one case's edit would leak into the next.
        CatalogueService::store().deleteRecursively();
        catalogue.restoreTexts();

        if (c.fill)
            catalogue.fillStore();

        if (c.prepare)
            c.prepare (catalogue);

        RecordingAlert alert;
        RecordingDelegate delegate;
        // Declared after the alert and the delegate, so it is destroyed before the two objects it
        // points at.
        AssetManager manager (&catalogue.server, &alert);
        manager.delegate = &delegate;

        const auto result = runCatalogueCheck (manager);
        EXPECT_TRUE (result.called);
        EXPECT_TRUE (result.ok);
        EXPECT_EQ (result.completePacks, c.completePacks);
        EXPECT_EQ (result.needsDownload, c.needsDownload);
        EXPECT_EQ (manager.countCompletePacks(), c.completePacks);
        // A successful check stays silent: no state reaches the delegate and no alert is raised,
        // even when files are missing.
        EXPECT_TRUE (delegate.getStates().empty());
        EXPECT_TRUE (alert.getReports().empty());

        ASSERT_NE (manager.packages, nullptr);
        EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 2, 3 }));
        EXPECT_EQ (manager.packages->front().samples.size(), 20u);
        ASSERT_NE (manager.fxPacks, nullptr);
        // Nothing is selected yet; the selection is made later, by validation.
        EXPECT_EQ (manager.selectedPackage, nullptr);

        // Looking into a pack's folder makes it.
        for (const auto* folder : { "1", "2", "3" })
            EXPECT_TRUE (CatalogueService::inStore (folder).isDirectory()) << folder;
    }
}

// The answer is broken at a different level in each case: HTTP status, connection, JSON text,
// nesting depth, and a well-formed answer that carries an errCode member. To the caller they must
// all look alike, with zero packs and no download asked for.
TEST (CatalogueCheck, AFailedAnswerCallsBackFalseAndReadsNothing)
{
    CatalogueService catalogue;

    const struct
    {
        const char* name;
        // A braced pair of a string and a value becomes a member of a JSON object, so the first
        // script reads {"status": 500}.
        nlohmann::json script;
    } cases[] = {
        { "server error", { { "status", 500 } } },
        { "not signed in", { { "status", 401 } } },
        { "dropped connection", { { "close", true } } },
        { "not JSON", { { "body", "{\"packages\": [" } } },
        { "nested fifty thousand deep", { { "body", "{\"packages\":" + std::string (50000, '[') + std::string (50000, ']') + "}" } } },
        { "application error", { { "json", { { "errCode", nullptr } } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The table is const, so the script is copied before the path of the catalogue request is
        // added to it.
        auto script = c.script;
        script["path"] = "api/v2/private/packages";
        catalogue.service.script (script);

        RecordingAlert alert;
        RecordingDelegate delegate;
        AssetManager manager (&catalogue.server, &alert);
        manager.delegate = &delegate;

        const auto result = runCatalogueCheck (manager);
        EXPECT_TRUE (result.called);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.completePacks, 0);
        EXPECT_FALSE (result.needsDownload);
        EXPECT_TRUE (delegate.getStates().empty());
        // The wrappers and the list stay null, so a failed check leaves no half-read catalogue for
        // a later step to use.
        EXPECT_EQ (manager.packagesWrapper, nullptr);
        EXPECT_EQ (manager.audioDataWrapper, nullptr);
        EXPECT_EQ (manager.packages, nullptr);
    }
}

// Faults are split by how much depends on the document. One in packages, samples or tagCollections
// stops the check with a MissingPackages state and no callback. One in fxPacks or fxSamples is
// reported too, but the check goes on.
TEST (CatalogueCheck, UnreadableDocumentsAreReportedOnTheWorkerInsteadOfEndingTheProgram)
{
    CatalogueService catalogue;
    catalogue.fillStore();
    // The good catalogue is parsed once and each case edits its own copy, so faults do not add up.
    const auto served = nlohmann::json::parse (catalogue.folder.getChildFile ("catalogue.json").loadFileAsString().toStdString());

    const struct
    {
        const char* name;
        // Some edits give valid JSON of the wrong type, others text that cannot be converted:
        // 99999999999 is beyond 2147483647, the largest 32-bit int. Both kinds must end as a
        // report.
        std::function<void (nlohmann::json&)> edit;
        const char* document;     // the one JsonError report names it
        bool missingPackages;     // else the check goes on and calls back
        // Traced for the two cases that go on: unreadable effect packs leave only the three
        // packages, giving 3, while a readable effect pack without its samples misses nothing,
        // giving 3 + 1 = 4.
        int completePacks;
    } cases[] = {
        { "no packages member", [] (nlohmann::json& j) { j.erase ("packages"); }, "packages", true, 0 },
        { "package of the wrong type", [] (nlohmann::json& j) { j["packages"][0]["tempo"] = "fast"; }, "packages", true, 0 },
        { "sample name of the wrong type", [] (nlohmann::json& j) { j["samples"][0]["name"] = 5; }, "samples", true, 0 },
        { "transient without digits", [] (nlohmann::json& j) { j["samples"][3]["transients"] = "0;x"; }, "samples", true, 0 },
        { "transient outside int", [] (nlohmann::json& j) { j["samples"][3]["transients"] = "99999999999"; }, "samples", true, 0 },
        { "tag collections not an array", [] (nlohmann::json& j) { j["tagCollections"] = nlohmann::json::object(); }, "tagCollections", true, 0 },
        { "effect packs unreadable", [] (nlohmann::json& j) { j["fxPacks"][0]["id"] = "seven"; }, "fxPacks", false, 3 },
        { "effect samples unreadable", [] (nlohmann::json& j) { j["fxSamples"][1]["gain"] = "loud"; }, "fxSamples", false, 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto answer = served;
        c.edit (answer);
        catalogue.service.script ({ { "path", "api/v2/private/packages" }, { "json", answer } });

        RecordingAlert alert;
        RecordingDelegate delegate;
        AssetManager manager (&catalogue.server, &alert);
        manager.delegate = &delegate;

        // As the onboarding page runs it: on a worker of its own.
        CheckResult result;
        // An exception that leaves a thread's function ends the whole program, so this also proves
        // that reading errors are caught inside the check. The result is read only after the join.
        std::thread worker ([&] { result = runCatalogueCheck (manager); });
        worker.join();

        const auto errors = jsonErrors (alert);
        // Ends the test when there is no report, because errors[0] below would then read past the
        // end.
        ASSERT_EQ (errors.size(), 1u) << (errors.empty() ? std::string() : errors.back());
        // rfind with start position 0 can match only at the front, which makes this a starts-with
        // test. The text after the slash may differ.
        EXPECT_EQ (errors[0].rfind (std::string ("Catalogue : ") + c.document + " / ", 0), 0u) << errors[0];

        const auto states = delegate.getStates();

        if (c.missingPackages)
        {
            EXPECT_FALSE (result.called);
            ASSERT_EQ (states.size(), 1u);
            EXPECT_EQ (states[0].state, static_cast<int> (AssetLoadState::MissingPackages));
            EXPECT_EQ (states[0].fraction, 0.0);
        }
        else
        {
            EXPECT_TRUE (result.called);
            EXPECT_TRUE (result.ok);
            EXPECT_EQ (result.completePacks, c.completePacks);
            EXPECT_FALSE (result.needsDownload);
            EXPECT_TRUE (states.empty());
        }
    }
}

//==============================================================================
// Validation

TEST (AssetValidation, KeepsOnlyThePackagesWhoseFilesAllOpenAsAudioAndReportsEveryOtherDrop)
{
    // Three kinds of fault behave differently here. A fault in the record raises an alert and
    // leaves the files alone. A file that is not usable audio is deleted, listed as a failure and
    // named in an alert. An absent sample or sonic logo drops its package with neither a failure
    // nor an alert.
    CatalogueService catalogue;
    // Builds a step that overwrites one store file with text. The path is captured by value,
    // because the step runs later, after the store has been filled.
    const auto junk = [] (const char* path) { return [path] (CatalogueService&) { CatalogueService::inStore (path).replaceWithText ("not audio"); }; };
    // Makes a real WAV first and then changes only the length stated in its header. The file still
    // opens as audio, so the fault shows only when that length is compared with what the file
    // holds.
    const auto lying = [] (const char* path, uint32_t claimedBytes)
    {
        return [path, claimedBytes] (CatalogueService&)
        {
            ASSERT_TRUE (testsound::writeWav (CatalogueService::inStore (path), 16000.0, 2, 4096, [] (int, int64_t) { return 0.25f; }, 16));
            // 0x7ffffffc is 2147483644 and just fits a signed 32-bit int, whereas 0xfffffffc is
            // 4294967292 and would read as -4 there. Using both makes sure the comparison does not
            // depend on such a narrow type.
            ASSERT_TRUE (testsound::patchWavDataLength (CatalogueService::inStore (path), claimedBytes));
        };
    };
    // Builds a step that applies the edit to each sample record with this id; an id that matches
    // no record changes nothing.
    const auto editSample = [] (int id, std::function<void (nlohmann::json&)> edit)
    {
        return [id, edit] (CatalogueService& c)
        {
            c.editCatalogue ([id, &edit] (nlohmann::json& j)
                             {
                                 for (auto& sample : j["samples"])
                                     if (sample["id"] == id)
                                         edit (sample);
                             });
        };
    };

    const struct
    {
        const char* name;
        std::function<void (CatalogueService&)> prepare;
        // Compared in order, so validation must keep the survivors' sequence as well as their ids.
        std::vector<int> kept;
        std::vector<const char*> deleted;   // store files gone afterwards
        std::vector<const char*> untouched; // store files still there
        std::vector<std::string> failures;  // the failure list's file names
        std::vector<std::string> alerts;    // the JsonError messages
    } cases[] = {
        { "every file valid", {}, { 1, 2, 3 }, {}, { "1/kick.wav", "sonic_logo_1.wav" }, {}, {} },
        { "package without samples",
          [] (CatalogueService& c) { c.editCatalogue ([] (nlohmann::json& j) { removeSamplesOf (j, 2); }); },
          { 1, 3 }, {}, { "2/preview.flac", "2/cover.png", "sonic_logo_2.wav", "2/kick.wav" }, {}, { "Package : 2 / no samples" } },
        { "package without a sonic logo",
          [] (CatalogueService& c) { c.editCatalogue ([] (nlohmann::json& j) { packageIn (j, 3)["sonicLogo"] = ""; }); },
          { 1, 2 }, {}, { "3/kick.wav", "sonic_logo_3.wav" }, {}, { "Package : 3 / no sonic logo" } },
        { "sample without a file name", editSample (202, [] (nlohmann::json& s) { s["name"] = ""; }),
          { 1, 3 }, {}, { "2/kick.wav", "2/snare.flac" }, {}, { "Package : 2 / no file name : sample 202" } },
        { "two samples of one id", editSample (102, [] (nlohmann::json& s) { s["id"] = 101; }),
          { 2, 3 }, {}, { "1/kick.wav", "1/snare.flac" }, {}, { "Package : 1 / duplicate sample id : 101" } },
        { "preview without a name",
          [] (CatalogueService& c)
          {
              c.editCatalogue ([] (nlohmann::json& j) { packageIn (j, 1)["preview"] = ""; });
              CatalogueService::inStore ("1/preview.flac").deleteFile();
          },
          { 1, 2, 3 }, {}, {}, {}, {} },
        { "corrupt sample", junk ("2/snare.flac"), { 1, 3 }, { "2/snare.flac" }, { "2/kick.wav" }, { "snare.flac" },
          { "Package : 2 / not a sound file : snare.flac" } },
        // Every file of the package is looked at: both go in one pass.
        { "two corrupt samples in one package",
          [junk] (CatalogueService& c)
          {
              // Both faults come back in one alert for the package, joined by a semicolon, while
              // the failure list has one entry per file.
              junk ("2/kick.wav") (c);
              junk ("2/hats.flac") (c);
          },
          { 1, 3 }, { "2/kick.wav", "2/hats.flac" }, { "2/snare.flac" }, { "kick.wav", "hats.flac" },
          { "Package : 2 / not a sound file : kick.wav ; not a sound file : hats.flac" } },
        { "empty sample", [] (CatalogueService&) { CatalogueService::inStore ("3/kick.wav").replaceWithText ({}); }, { 1, 2 }, { "3/kick.wav" }, {},
          { "kick.wav" }, { "Package : 3 / not a sound file : kick.wav" } },
        { "sample claiming 2 GB", lying ("1/kick.wav", 0x7ffffffcu), { 2, 3 }, { "1/kick.wav" }, { "1/snare.flac" }, { "kick.wav" },
          { "Package : 1 / states more samples than the file holds : kick.wav" } },
        { "sample claiming 4 GB", lying ("3/fill.wav", 0xfffffffcu), { 1, 2 }, { "3/fill.wav" }, {}, { "fill.wav" },
          { "Package : 3 / states more samples than the file holds : fill.wav" } },
        { "missing sample", [] (CatalogueService&) { CatalogueService::inStore ("3/hats.flac").deleteFile(); }, { 1, 2 }, {},
          { "3/kick.wav", "3/preview.flac", "3/cover.png", "sonic_logo_3.wav" }, {}, {} },
        { "corrupt sonic logo", junk ("sonic_logo_1.wav"), { 2, 3 }, { "sonic_logo_1.wav" }, { "1/kick.wav" }, { "sonic_logo_1.wav" },
          { "Package : 1 / not a sound file : sonic_logo_1.wav" } },
        { "corrupt preview", junk ("2/preview.flac"), { 1, 3 }, { "2/preview.flac" }, {}, { "preview.flac" },
          { "Package : 2 / not a sound file : preview.flac" } },
        { "missing cover", [] (CatalogueService&) { CatalogueService::inStore ("1/cover.png").deleteFile(); }, { 1, 2, 3 }, {}, {}, {}, {} },
        { "stale WAV beside its FLAC", [] (CatalogueService&) { CatalogueService::inStore ("1/kick.wav").copyFileTo (CatalogueService::inStore ("1/bass.wav")); },
          { 1, 2, 3 }, { "1/bass.wav" }, { "1/bass.flac", "1/kick.wav" }, {}, {} },
        { "every package fails",
          [] (CatalogueService&)
          {
              // No package is kept without its sonic logo, yet the pass must still end in
              // assetsReady, with an empty list.
              for (const auto* logo : { "sonic_logo_1.wav", "sonic_logo_2.wav", "sonic_logo_3.wav" })
                  CatalogueService::inStore (logo).deleteFile();
          },
          {}, {}, { "1/kick.wav" }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CatalogueService::store().deleteRecursively();
        catalogue.restoreTexts();
        catalogue.fillStore();

        if (c.prepare)
            c.prepare (catalogue);

        RecordingAlert alert;
        RecordingDelegate delegate;
        AssetManager manager (&catalogue.server, &alert);
        manager.delegate = &delegate;

        // The check has to come first, since it loads the list that validation then filters.
        ASSERT_TRUE (runCatalogueCheck (manager).ok);
        // Goes straight to validation and skips the download, so absent files stay absent instead
        // of being fetched.
        manager.downloadsFinished ({});

        EXPECT_EQ (packageIdsOf (manager), c.kept);
        EXPECT_EQ (delegate.getNumAssetsReady(), 1);
        EXPECT_EQ (namesOf (delegate.getLastFailures()), c.failures);
        EXPECT_EQ (jsonErrors (alert), c.alerts);
        // Equal totals mean that no alert of another type was raised beside the expected ones.
        EXPECT_EQ (alert.getReports().size(), c.alerts.size());
        ASSERT_EQ (delegate.getStates().size(), 1u);
        EXPECT_EQ (delegate.getStates()[0].state, readyState);

        // An empty list has no front element to take the address of, so that case is checked apart
        // and must leave the selection null.
        if (c.kept.empty())
        {
            EXPECT_EQ (manager.selectedPackage, nullptr);
        }
        else
        {
            EXPECT_EQ (manager.selectedPackage, &manager.packages->front());
        }

        for (const auto* path : c.deleted)
            EXPECT_FALSE (CatalogueService::inStore (path).exists()) << path;

        for (const auto* path : c.untouched)
            EXPECT_TRUE (CatalogueService::inStore (path).existsAsFile()) << path;
    }
}

// The first pass must reject the bad file and remove it from the store. The second then finds it
// absent, fetches just that file and ends with all three packages.
TEST (AssetValidation, AStoredFileThatIsNoSoundIsFetchedAgainByTheNextPass)
{
    CatalogueService catalogue;
    // One case changes the served file itself, so a good copy is kept aside to put back between
    // the passes.
    const auto realKick = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("real kick.wav");
    ASSERT_TRUE (catalogue.servedFile ("1/kick.wav").copyFileTo (realKick));

    const struct
    {
        const char* name;
        std::function<void (CatalogueService&)> prepare;   // before the first pass
        // Left empty where the second pass gets a good answer anyway: the scripted answer is used
        // up by the first pass.
        std::function<void (CatalogueService&)> between;   // before the second
        std::vector<std::string> failures;                 // of the first pass
        std::vector<std::string> fetchedAgain;             // by the second
    } cases[] = {
        { "a 200 answer that is not audio",
          [] (CatalogueService& c)
          {
              CatalogueService::inStore ("2/snare.flac").deleteFile();
              c.service.script ({ { "path", "files/2/snare.flac" }, { "body", "<html>Moved</html>" } });
          },
          {}, { "snare.flac" }, { "2/snare.flac" } },
        { "a 200 answer whose header claims 2 GB",
          [] (CatalogueService& c)
          {
              CatalogueService::inStore ("1/kick.wav").deleteFile();
              ASSERT_TRUE (testsound::patchWavDataLength (c.servedFile ("1/kick.wav"), 0x7ffffffcu));
          },
          [&realKick] (CatalogueService& c) { ASSERT_TRUE (realKick.copyFileTo (c.servedFile ("1/kick.wav"))); },
          { "kick.wav" }, { "1/kick.wav" } },
        { "two 16-byte files in the store that are not audio",
          [] (CatalogueService&)
          {
              // The files are not empty, so the check takes them as present and the first pass
              // goes to validation without a download. Only there do they turn out not to be
              // audio.
              CatalogueService::inStore ("2/kick.wav").replaceWithText ("sixteen bytes!!!");
              CatalogueService::inStore ("2/hats.flac").replaceWithText ("sixteen bytes!!!");
          },
          {}, { "kick.wav", "hats.flac" }, { "2/hats.flac", "2/kick.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        catalogue.fillStore();
        c.prepare (catalogue);

        {
            // The inner scope ends the first manager before the second one is made, so the second
            // pass learns of the fault only from what the store lacks.
            RecordingAlert alert;
            RecordingDelegate delegate;
            AssetManager manager (&catalogue.server, &alert);
            manager.delegate = &delegate;
            runPass (manager, delegate);

            EXPECT_EQ (namesOf (delegate.getLastFailures()), c.failures);
            // Faults are gathered per package: even with two bad files in package 2 there is one
            // alert, and two of the three packages remain.
            EXPECT_EQ (jsonErrors (alert).size(), 1u);
            EXPECT_EQ (packageIdsOf (manager).size(), 2u);
        }

        if (c.between)
            c.between (catalogue);

        // The request log keeps growing across passes, so its length marks where the second pass
        // begins. With one request logged so far, the slice below starts at index 1.
        const auto requestsBefore = catalogue.fileRequests().size();
        RecordingAlert alert;
        RecordingDelegate delegate;
        AssetManager manager (&catalogue.server, &alert);
        manager.delegate = &delegate;
        runPass (manager, delegate);

        const auto requests = catalogue.fileRequests();
        // The exact list is compared, so a needless fetch of a good file fails the test as well.
        EXPECT_EQ (std::vector<std::string> (requests.begin() + static_cast<std::ptrdiff_t> (requestsBefore), requests.end()), c.fetchedAgain);
        EXPECT_TRUE (delegate.getLastFailures().empty());
        EXPECT_TRUE (alert.getReports().empty());
        EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 2, 3 }));
    }
}

// A corrupt sample drops package 2, and the rest of the test looks at what validation prepares for
// packages 1 and 3 and at how package 2's data leaves the shared tag lists.
TEST (AssetValidation, PreparesTheKeptPackagesTagsCoversAndBrands)
{
    CatalogueService catalogue;
    catalogue.fillStore();
    CatalogueService::inStore ("2/snare.flac").replaceWithText ("not audio");

    RecordingDelegate delegate;
    // No alert object is given although a fault will be found, so the manager also has to cope
    // with a null alert.
    AssetManager manager (&catalogue.server, nullptr);
    manager.delegate = &delegate;
    ASSERT_TRUE (runCatalogueCheck (manager).ok);
    manager.downloadsFinished ({});

    ASSERT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 3 }));
    const auto& first = manager.packages->at (0);
    const auto& third = manager.packages->at (1);

    // Every kept file has its local path, length and rate, as a reader sees it.
    for (const auto* sample : { first.samples[0], first.samples[1], first.sonicLogo.get(), first.preview.get() })
    {
        SCOPED_TRACE (sample->name);
        // A package's files lie in a folder named by its id. A packId of zero or less stands for
        // the store's root, where the sonic logo lies.
        const auto file = CatalogueService::inStore ((sample->packId > 0 ? juce::String (sample->packId) + "/" : juce::String()) + sample->name);
        // Opens the file independently, so length and rate are compared with what JUCE reads and
        // not with constants.
        const std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (sample->localPath, file.getFullPathName().toStdString());
        EXPECT_EQ (sample->lengthInSamples, reader->lengthInSamples);
        EXPECT_EQ (sample->sampleRate, reader->sampleRate);
    }

    EXPECT_TRUE (first.image.isValid());
    EXPECT_TRUE (third.image.isValid());
    EXPECT_EQ (manager.brands, (std::unordered_set<std::string> { "Tessaline" }));
    EXPECT_EQ (first.tagSet, (std::unordered_set<std::string> { "Pop", "Happy", "Travel", "Piano" }));
    // The union over both kept packages: four tags from package 1 and five from package 3. Night
    // belongs to it although no collection lists that tag.
    EXPECT_EQ (manager.usedTags, (std::unordered_set<std::string> { "Pop", "Happy", "Travel", "Piano", "Hip Hop", "Dark",
                                                                    "Corporate", "Guitar", "Night" }));

    // Package 2's tags are gone from the collections; the three smallest ids
    // are coloured.
    ASSERT_NE (manager.tagCollections, nullptr);
    const auto& collections = *manager.tagCollections;
    EXPECT_EQ (collections.at ("Genre").tags, (std::vector<std::string> { "Pop", "Hip Hop" }));
    EXPECT_EQ (collections.at ("Mood").tags, (std::vector<std::string> { "Happy", "Dark" }));
    EXPECT_EQ (collections.at ("Use").tags, (std::vector<std::string> { "Travel", "Corporate" }));
    EXPECT_EQ (collections.at ("Instruments").tags, (std::vector<std::string> { "Piano", "Guitar" }));
    EXPECT_EQ (collections.at ("Genre").colour, juce::Colour (0xff4e2bde));
    EXPECT_EQ (collections.at ("Mood").colour, juce::Colour (0xff1d9965));
    EXPECT_EQ (collections.at ("Use").colour, juce::Colour (0xffd66f24));
    // Only three colours are handed out. The fourth collection keeps a default juce::Colour, whose
    // ARGB value is 0.
    EXPECT_EQ (collections.at ("Instruments").colour, juce::Colour());

    std::vector<std::string> order;
    std::vector<juce::uint32> colours;
    // Each entry pairs a pointer to the tag's collection with the tag, and the pointer is null for
    // a tag that is in none. Hip Hop in collection 1 becomes "Hip Hop:1", while Night stays bare.
    for (const auto& [collection, tag] : third.sortedTags)
    {
        order.push_back (tag + (collection != nullptr ? ":" + std::to_string (collection->id) : ""));
        colours.push_back (collection != nullptr ? collection->colour.getARGB() : 0u);
    }

    // Tags follow the ids of their collections, 1 to 4, and the tag without a collection comes
    // last.
    EXPECT_EQ (order, (std::vector<std::string> { "Hip Hop:1", "Dark:2", "Corporate:3", "Guitar:4", "Night" }));
    // A chip reads its colour through the entry.
    EXPECT_EQ (colours, (std::vector<juce::uint32> { 0xff4e2bde, 0xff1d9965, 0xffd66f24, 0, 0 }));
}

// Colours are ranked by id, not by position or name. In the second case ids 10, 20 and 30 belong
// to b, d and c, which take the first, second and third colour, and a with id 40 gets none. The
// unused tags y and s are removed, which leaves d with an empty list but still present.
TEST (AssetValidation, TagColoursGoToTheThreeSmallestIdsAndUnusedTagsLeave)
{
    const struct
    {
        const char* name;
        const char* collections;
        std::vector<std::string> usedTags;
        std::map<std::string, juce::uint32> colours;
        std::map<std::string, std::vector<std::string>> tags;
    } cases[] = {
        { "two collections",
          R"([{"id": 9, "name": "a", "tags": "x;y"}, {"id": 2, "name": "b", "tags": "z"}])",
          { "x", "z" },
          { { "a", 0xff1d9965 }, { "b", 0xff4e2bde } },
          { { "a", { "x" } }, { "b", { "z" } } } },
        { "four collections, ids out of name order",
          R"([{"id": 40, "name": "a", "tags": "p"}, {"id": 10, "name": "b", "tags": "q;p"},
              {"id": 30, "name": "c", "tags": "r"}, {"id": 20, "name": "d", "tags": "s"}])",
          { "p", "q", "r" },
          { { "a", 0 }, { "b", 0xff4e2bde }, { "c", 0xffd66f24 }, { "d", 0xff1d9965 } },
          { { "a", { "p" } }, { "b", { "q", "p" } }, { "c", { "r" } }, { "d", {} } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AssetManager manager (nullptr, nullptr);
        // Built straight from text, with no server involved. The collections and usedTags must
        // both be in place before assignTagColours is called.
        manager.tagsWrapper = std::make_unique<TagsWrapper> (c.collections, nullptr);
        manager.usedTags.insert (c.usedTags.begin(), c.usedTags.end());
        manager.assignTagColours();

        // tagCollections points into the wrapper and is no copy, so the wrapper must live as long
        // as the pointer is used.
        ASSERT_EQ (manager.tagCollections, &manager.tagsWrapper->collections);

        for (const auto& [name, colour] : c.colours)
            EXPECT_EQ (manager.tagCollections->at (name).colour, juce::Colour (colour)) << name;

        // Tag p is listed by both a and b and stays in both, and the tags left in a collection
        // keep their order.
        for (const auto& [name, tags] : c.tags)
            EXPECT_EQ (manager.tagCollections->at (name).tags, tags) << name;
    }
}

// Tries validateAsset on real files first, then getAssetFile on names alone. A file that is not
// audio is deleted on refusal, but a folder, an empty name or a path that climbs must be refused
// without deleting anything.
TEST (AssetValidation, FileChecksStayInsideTheStore)
{
    AssetManager manager (nullptr, nullptr);
    const auto store = juce::File (juce::String::fromUTF8 (manager.getAssetsFolder().c_str()));
    // A bystander next to the store. It is not audio, so validation would remove it as a bad file
    // if it ever got there.
    const auto outside = store.getParentDirectory().getChildFile ("outside.wav");
    ASSERT_TRUE (outside.replaceWithText ("not audio either"));
    ASSERT_TRUE (store.getChildFile ("5").createDirectory());
    ASSERT_TRUE (testmedia::makeSineWav (store.getChildFile ("5/tone.wav"), 22050.0, 1, 2205));
    ASSERT_TRUE (testmedia::makeSineWav (store.getChildFile ("root tone.wav"), 16000.0, 2, 800));
    store.getChildFile ("5/empty.flac").replaceWithText ({});
    // Begins like a WAV but holds too little to be one, so a look at the first four characters
    // would not be enough to refuse it.
    store.getChildFile ("5/text.wav").replaceWithText ("RIFF but no more");
    store.getChildFile ("5/folder.wav").createDirectory();

    const struct
    {
        const char* name;
        int packId;
        bool valid;
        bool fileRemains;    // the file it names, afterwards
        int64_t length;
        double rate;
    } cases[] = {
        { "tone.wav", 5, true, true, 2205, 22050.0 },
        { "root tone.wav", -1, true, true, 800, 16000.0 },
        { "empty.flac", 5, false, false, 0, 0.0 },
        { "text.wav", 5, false, false, 0, 0.0 },
        { "missing.wav", 5, false, false, 0, 0.0 },
        { "folder.wav", 5, false, true, 0, 0.0 },
        { "../outside.wav", 5, false, true, 0, 0.0 },
        { "../../outside.wav", -1, false, true, 0, 0.0 },
        { "", 5, false, true, 0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Sample sample (c.name);
        sample.packId = c.packId;
        // Worked out apart from the manager: a positive packId picks the folder of that number,
        // and anything else the store's root.
        const auto named = (c.packId > 0 ? store.getChildFile (juce::String (c.packId)) : store).getChildFile (c.name);

        EXPECT_EQ (manager.validateAsset (&sample), c.valid);
        // After a refusal the length, rate and path must be zero and empty, so a rejected sample
        // never looks partly filled in.
        EXPECT_EQ (sample.lengthInSamples, c.length);
        EXPECT_EQ (sample.sampleRate, c.rate);
        EXPECT_EQ (sample.localPath, c.valid ? named.getFullPathName().toStdString() : std::string());

        // Climbing names are judged by the bystander file. The empty name would stand for the
        // folder itself, so no file check is made for it.
        if (std::string (c.name).find ("..") != std::string::npos)
        {
            EXPECT_TRUE (outside.existsAsFile());
        }
        else if (*c.name != 0)
        {
            EXPECT_EQ (named.exists(), c.fileRemains);
        }
    }

    EXPECT_TRUE (store.isDirectory());

    // sub is a folder name, or empty for the root, and both parts must be single plain names.
    // JUCE's getChildFile resolves .. and takes an absolute path as it stands, so merely joining
    // /etc and passwd would lead out of the store.
    const struct
    {
        const char* sub;
        const char* name;
        bool inside;
    } paths[] = {
        { "", "a.wav", true }, { "7", "a.wav", true }, { "FX_7", "a b.flac", true }, { "", "", false },
        { "7", "..", false }, { "7", "../a.wav", false }, { "7", "x/a.wav", false }, { "..", "a.wav", false },
        { "7", "a\\b.wav", false }, { "/etc", "passwd", false },
    };

    for (const auto& p : paths)
    {
        SCOPED_TRACE (std::string (p.sub) + " | " + p.name);
        const auto file = manager.getAssetFile (p.sub, p.name);
        EXPECT_EQ (file != juce::File(), p.inside);

        if (p.inside)
        {
            EXPECT_TRUE (file.isAChildOf (store));
        }
    }
}

// Taken together, the cases say that only a regular file with the same base name and the exact
// ending .wav goes, and only when the accepted file is a FLAC, in whatever letter case its ending
// is written.
TEST (AssetValidation, AValidatedFlacRemovesTheWavOfTheSameName)
{
    AssetManager manager (nullptr, nullptr);
    const auto folder = juce::File (juce::String::fromUTF8 (manager.getAssetsFolder().c_str())).getChildFile ("4");
    ASSERT_TRUE (folder.createDirectory());

    const struct
    {
        const char* accepted;
        const char* beside;
        bool besideIsFolder;
        bool removed;
    } cases[] = {
        { "a.flac", "a.wav", false, true },
        { "b.FLAC", "b.wav", false, true },
        { "c.Flac", "c.wav", false, true },
        { "d.wav", "d.wav", false, false },        // the accepted file itself
        { "e.flac", "e.WAV", false, false },       // another name on this file system
        { "f.flac", "f.wav", true, false },        // only files go
        { "g.flac", "g.aiff", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.accepted);
        const auto accepted = folder.getChildFile (c.accepted);
        const auto beside = folder.getChildFile (c.beside);
        // Plain text is enough here, because this step goes by names and does not need the files
        // to be audio.
        ASSERT_TRUE (accepted.replaceWithText ("kept"));

        if (c.besideIsFolder)
        {
            ASSERT_TRUE (beside.createDirectory());
        }
        else if (beside != accepted)
        {
            ASSERT_TRUE (beside.replaceWithText ("stale"));
        }

        Sample sample (c.accepted);
        // Set by hand, since no validation has run to fill it in.
        sample.localPath = accepted.getFullPathName().toStdString();
        manager.removeStaleWav (&sample);

        EXPECT_TRUE (accepted.existsAsFile());
        EXPECT_EQ (! beside.exists(), c.removed);
    }
}

//==============================================================================
// State sequences

TEST (AssetManagerStates, EachPassReportsItsSequenceAndEndsInOneAssetsReady)
{
    // A pass without a download reports only validation's Ready. A pass that asks for one starts
    // with PreparingDownload and has one more Ready before validation's own.
    CatalogueService catalogue;
    using S = AssetLoadState;
    const auto st = [] (S s, double f) { return std::make_pair (static_cast<int> (s), f); };

    const struct
    {
        const char* name;
        std::function<void()> prepare;
        // With two files queued, Downloading goes from 0.0 to 0.5 after one of two, and the end of
        // the second shows as Ready at 1.0.
        std::vector<std::pair<int, double>> states;
    } cases[] = {
        { "nothing missing: validation at once", {}, { st (S::Ready, 1.0) } },
        { "two files missing",
          []
          {
              CatalogueService::inStore ("3/kick.wav").deleteFile();
              CatalogueService::inStore ("1/lead.flac").deleteFile();
          },
          { st (S::PreparingDownload, 1.0), st (S::Downloading, 0.0), st (S::Downloading, 0.5), st (S::Ready, 1.0),
            st (S::Ready, 1.0) } },
        { "only an empty cover missing: nothing to queue",
          [] { CatalogueService::inStore ("2/cover.png").replaceWithText ({}); },
          { st (S::PreparingDownload, 1.0), st (S::Ready, 1.0), st (S::Ready, 1.0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CatalogueService::store().deleteRecursively();
        catalogue.fillStore();

        if (c.prepare)
            c.prepare();

        RecordingDelegate delegate;
        AssetManager manager (&catalogue.server, nullptr);
        manager.delegate = &delegate;

        // The onboarding page's worker: the check, then its continuation.
        runPass (manager, delegate);
        // Lets messages that are still queued arrive, so that a second assetsReady or a late state
        // would be caught below.
        pumpMessages (50);

        std::vector<std::pair<int, double>> seen;
        for (const auto& s : delegate.getDistinctStates())
            seen.emplace_back (s.state, s.fraction);

        EXPECT_EQ (seen, c.states);
        EXPECT_EQ (delegate.getNumAssetsReady(), 1);
        // This holds for the empty cover too: it makes the check ask for a download, but a package
        // is kept without it.
        EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 2, 3 }));
        EXPECT_EQ (manager.selectedPackage, &manager.packages->front());
    }
}

//==============================================================================
// Links inside the store

namespace
{
/** Every entry under folder, links not followed, with the bytes of each file. */
std::map<std::string, std::string> snapshotOf (const juce::File& folder)
{
    // Keys are relative to the folder, so a path can be looked up again under another root.
    // Folders get a marker in place of content, which makes empty ones count as well.
    std::map<std::string, std::string> entries;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        juce::MemoryBlock bytes;

        if (! file.isDirectory())
            file.loadFileAsData (bytes);

        entries[file.getRelativePathFrom (folder).toStdString()] = file.isDirectory() ? "(folder)" : bytes.toString().toStdString();
    }

    return entries;
}

} // namespace

// Folder 1 of the store becomes a link to a folder outside it. Whether that folder is empty, holds
// a bad file or is complete, the pass must not write, delete or fetch there.
TEST (AssetStoreLinks, APackageFolderLinkedOutsideChangesNothingThere)
{
    CatalogueService catalogue;
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside");

    const struct
    {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        { "an empty folder, where the package's downloads would go", [] {} },
        { "a copy of the package with a sample that is not audio",
          [&outside, &catalogue]
          {
              ASSERT_TRUE (catalogue.servedFile ("1").copyDirectoryTo (outside));
              ASSERT_TRUE (outside.getChildFile ("kick.wav").replaceWithText ("not audio"));
          } },
        { "a complete copy of the package beside a stale preview.wav",
          [&outside, &catalogue]
          {
              ASSERT_TRUE (catalogue.servedFile ("1").copyDirectoryTo (outside));
              ASSERT_TRUE (outside.getChildFile ("preview.wav").replaceWithText ("stale"));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        catalogue.fillStore();
        // Coming after fillStore, this also wipes anything the fill could have put there through
        // the link that the previous case left at folder 1.
        outside.deleteRecursively();
        ASSERT_TRUE (outside.createDirectory());
        c.prepare();

        ASSERT_TRUE (CatalogueService::inStore ("1").deleteRecursively());
        // The call is made on the target and takes the link's place as its argument. The real
        // folder was removed just before to free that path.
        ASSERT_TRUE (outside.createSymbolicLink (CatalogueService::inStore ("1"), true));
        // Taken once the case's own preparation is done, so a difference later can only come from
        // the pass.
        const auto before = snapshotOf (outside);
        const auto requestsBefore = catalogue.fileRequests().size();

        RecordingDelegate delegate;
        AssetManager manager (&catalogue.server, nullptr);
        manager.delegate = &delegate;
        runPass (manager, delegate);

        EXPECT_EQ (snapshotOf (outside), before);
        EXPECT_TRUE (CatalogueService::inStore ("1").isSymbolicLink());
        EXPECT_EQ (catalogue.fileRequests().size(), requestsBefore) << "nothing is fetched for a linked folder";

        // The package cannot be kept, and its files are reported.
        EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 2, 3 }));
        const auto failures = delegate.getLastFailures();
        EXPECT_FALSE (failures.empty());

        // Packages 2 and 3 are whole, so a failure from any other package would mean that the link
        // affected more than its own.
        for (const auto* sample : failures)
            EXPECT_EQ (sample->packId, 1) << sample->name;
    }
}

// A link in place of the store's root is treated unlike one inside it: checking, downloading and
// validating all work through it.
TEST (AssetStoreLinks, AStoreThatIsItselfALinkIsUsedAsUsual)
{
    CatalogueService catalogue;
    catalogue.fillStore();
    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("elsewhere");
    ASSERT_TRUE (CatalogueService::store().moveFileTo (elsewhere));
    ASSERT_TRUE (elsewhere.createSymbolicLink (CatalogueService::store(), true));
    // One file goes from a package folder and one from the root, so both kinds of download target
    // are tried through the link.
    elsewhere.getChildFile ("1/kick.wav").deleteFile();
    elsewhere.getChildFile ("sonic_logo_2.wav").deleteFile();

    RecordingDelegate delegate;
    AssetManager manager (&catalogue.server, nullptr);
    manager.delegate = &delegate;
    runPass (manager, delegate);

    EXPECT_TRUE (delegate.getLastFailures().empty());
    EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (catalogue.fileRequests(), (std::vector<std::string> { "sonic_logo_2.wav", "1/kick.wav" }));
    // The download must land in the folder behind the link at its full served size, and the link
    // itself must not be replaced by a real folder.
    EXPECT_EQ (elsewhere.getChildFile ("1/kick.wav").getSize(), catalogue.servedFile ("1/kick.wav").getSize());
    EXPECT_TRUE (CatalogueService::store().isSymbolicLink());
}

//==============================================================================
// One thing at a time

TEST (AssetPasses, ASecondCallWhileADownloadRunsIsRefusedAndThePassEndsOnce)
{
    // Holds a download open and tries each of the three entry points while it runs. A refused call
    // must leave the list, the recorded states and the service untouched, and the first pass still
    // has to end by itself.
    CatalogueService catalogue;
    catalogue.fillStore();
    CatalogueService::inStore ("1/kick.wav").deleteFile();
    CatalogueService::inStore ("FX_7/whoosh.wav").deleteFile();

    // The first file fetched keeps the download running.
    catalogue.service.script ({ { "path", "files/FX_7/whoosh.wav" }, { "delay", 6 } });

    RecordingDelegate delegate;
    AssetManager manager (&catalogue.server, nullptr);
    manager.delegate = &delegate;
    ASSERT_TRUE (runCatalogueCheck (manager).needsDownload);
    manager.downloadAssets();
    // Waits until the request has reached the service, so the download is surely under way when
    // the other calls are made.
    catalogue.service.waitForRequests ("files/FX_7/whoosh.wav", 1);

    const auto* list = manager.packages;
    const auto numStates = delegate.getStates().size();
    const auto numRequests = catalogue.service.getRequests().size();

    const struct
    {
        const char* name;
        // fetchCatalogue shows by its result and its callback whether it ran. The other two return
        // nothing, so their entries give false and are judged by the checks after the join.
        std::function<bool()> call; // true when it did anything
    } calls[] = {
        { "a catalogue check",
          [&manager]
          {
              bool calledBack = false;
              const auto ran = manager.fetchCatalogue ([&calledBack] (bool, int, bool) { calledBack = true; });
              return ran || calledBack;
          } },
        { "a download",
          [&manager]
          {
              manager.downloadAssets();
              return false;
          } },
        { "a validation",
          [&manager]
          {
              manager.downloadsFinished ({});
              return false;
          } },
    };

    for (const auto& c : calls)
    {
        SCOPED_TRACE (c.name);

        // From a worker, as the onboarding page would make it.
        bool acted = true;
        // acted starts as true, so it turns false only if the call came back without having done
        // anything.
        std::thread worker ([&acted, &c] { acted = c.call(); });
        worker.join();

        EXPECT_FALSE (acted);
        EXPECT_EQ (manager.packages, list);
        EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 2, 3 }));
        EXPECT_TRUE (manager.downloader->isRunning());
        EXPECT_EQ (delegate.getStates().size(), numStates);
        EXPECT_EQ (delegate.getNumAssetsReady(), 0);
        EXPECT_EQ (catalogue.service.getRequests().size(), numRequests);
    }

    // Cancelling leads on to validation. 1/kick.wav was not fetched, so package 1 goes; the absent
    // FX_7 file costs no package, since effect packs are not in this list.
    manager.downloader->cancel();
    pumpMessages (200);
    EXPECT_EQ (delegate.getNumAssetsReady(), 1);
    EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 2, 3 }));
    EXPECT_EQ (manager.selectedPackage, &manager.packages->front());

    // Once the pass is over, the next check runs.
    EXPECT_TRUE (runCatalogueCheck (manager).called);
}

// The overlap is made certain instead of likely: the answer is delayed, and the second thread
// starts only once the first one's request has arrived. The second call must then be refused
// without a request of its own.
TEST (AssetPasses, TwoChecksAtOnceRunOne)
{
    CatalogueService catalogue;
    catalogue.fillStore();
    // The catalogue, as the service answers it, after a while.
    const auto answer = nlohmann::json::parse (catalogue.folder.getChildFile ("catalogue.json").loadFileAsString().toStdString());
    catalogue.service.script ({ { "path", "api/v2/private/packages" }, { "delay", 0.5 }, { "json", answer } });

    RecordingDelegate delegate;
    AssetManager manager (&catalogue.server, nullptr);
    manager.delegate = &delegate;

    std::atomic<int> ran { 0 }, calledBack { 0 };
    const auto check = [&manager, &ran, &calledBack]
    {
        // A success adds 1 and a failure 100, so a total of 1 can only mean one successful
        // callback; one of each would give 101.
        if (manager.fetchCatalogue ([&calledBack] (bool ok, int, bool) { calledBack += ok ? 1 : 100; }))
            ++ran;
    };

    std::thread first (check);
    catalogue.service.waitForRequests ("api/v2/private/packages", 1);
    std::thread second (check);
    first.join();
    second.join();

    EXPECT_EQ (ran.load(), 1);
    EXPECT_EQ (calledBack.load(), 1);
    EXPECT_EQ (catalogue.service.getRequests ("api/v2/private/packages").size(), 1u);
    EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 2, 3 }));
}

//==============================================================================
// What the store holds besides the catalogue's files

TEST (AssetStoreContents, ValidationRemovesFromThePackagesItChecksWhatNoCatalogueNames)
{
    // What goes is a file or link lying directly in the folder of a package whose record lists
    // samples. In these cases the endings .zelq, .xzq, .mp4 and .avi are spared, also when written
    // in capitals as with XZQ and MP4.
    CatalogueService catalogue;
    catalogue.fillStore();

    // Package 3's record names no files: its folder is no guide.
    catalogue.editCatalogue ([] (nlohmann::json& json)
                             {
                                 auto& samples = json["samples"];
                                 samples.erase (std::remove_if (samples.begin(), samples.end(),
                                                                [] (const nlohmann::json& sample) { return sample["package"] == 3; }),
                                                samples.end());
                             });

    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    // The target of the link planted below. Its text is compared at the end, since removing the
    // link must not reach through to it.
    ASSERT_TRUE (outside.getChildFile ("victim.txt").replaceWithText ("keep me"));

    const struct
    {
        const char* path;
        bool removed;
    } cases[] = {
        { "1/notes.txt", true },
        { "1/run.sh", true }, // made executable below
        { "1/blob.bin", true },
        { "1/.kick.wav.part", true },
        { "1/.hidden", true },
        { "1/kick.wav.bak", true },
        { "1/link-outside", true }, // a link to a file outside: the link goes, not its file
        { "2/notes.txt", true },
        { "1/my film.zelq", false },
        { "1/older.XZQ", false },
        { "1/.my film.zelq_temp1a2b.zelq", false },
        { "1/holiday.MP4", false },
        { "2/clip.avi", false },
        { "1/inside/notes.txt", false }, // within a sub-folder
        { "3/notes.txt", false },        // a package whose record names no files
        { "9/notes.txt", false },        // a package this catalogue does not list
        { "FX_7/notes.txt", false },     // effect packs are not validated
        { "notes.txt", false },          // the store's own folder
    };

    for (const auto& c : cases)
    {
        const auto file = CatalogueService::inStore (c.path);
        // Also creates folder 9 and the sub-folder inside, which do not come from the catalogue.
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        if (juce::String (c.path) == "1/link-outside")
            ASSERT_TRUE (outside.getChildFile ("victim.txt").createSymbolicLink (file, true));
        else
            ASSERT_TRUE (file.replaceWithText ("placed by someone"));
    }

    ASSERT_TRUE (CatalogueService::inStore ("1/run.sh").setExecutePermission (true));
    // The served files are the reference. Their paths below this folder match those in the store,
    // so the last loop uses one path for both.
    const auto catalogueFiles = snapshotOf (catalogue.folder.getChildFile ("files"));

    RecordingAlert alert;
    RecordingDelegate delegate;
    AssetManager manager (&catalogue.server, &alert);
    manager.delegate = &delegate;
    runPass (manager, delegate);

    EXPECT_TRUE (delegate.getLastFailures().empty());
    EXPECT_EQ (packageIdsOf (manager), (std::vector<int> { 1, 2 }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto file = CatalogueService::inStore (c.path);
        // exists follows a link and is false when the target is gone, so isSymbolicLink is asked
        // as well: a link counts as removed only when neither holds.
        EXPECT_EQ (! file.exists() && ! file.isSymbolicLink(), c.removed);
    }

    EXPECT_EQ (outside.getChildFile ("victim.txt").loadFileAsString(), "keep me");
    EXPECT_TRUE (CatalogueService::inStore ("1/inside").isDirectory());

    // Every file the catalogue names is there as it was, package 3's too.
    for (const auto& [path, bytes] : catalogueFiles)
    {
        SCOPED_TRACE (path);

        if (bytes == "(folder)")
            continue;

        juce::MemoryBlock stored;
        EXPECT_TRUE (CatalogueService::inStore (path).loadFileAsData (stored));
        EXPECT_EQ (stored.toString().toStdString(), bytes);
    }
}

// Only the check runs here, so the removal must belong to it and not to validation. A part file
// has a hidden name ending in .part with something in between, and lies in the root or one folder
// down. Folder 9 shows that the catalogue need not list the folder.
TEST (AssetStoreContents, TheCheckRemovesThePartFilesAnEarlierRunLeft)
{
    CatalogueService catalogue;
    catalogue.fillStore();

    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    // A folder link inside the store: the file written through it below lands outside, where the
    // removal must not go.
    ASSERT_TRUE (outside.createSymbolicLink (CatalogueService::inStore ("linked"), true));

    const struct
    {
        const char* path;
        bool removed;
    } cases[] = {
        { ".sonic_logo_1.wav.part", true },
        { "1/.kick.wav.part", true },
        { "FX_7/.whoosh.wav.part", true },
        { "9/.anything.part", true },
        { "1/.hidden", false },
        { "1/notes.part", false },   // not hidden: no part file of the program
        { ".part", false },
        { "1/inside/.deeper.part", false },
        { "linked/.through-a-link.part", false },
    };

    for (const auto& c : cases)
    {
        const auto file = CatalogueService::inStore (c.path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("left behind"));
    }

    RecordingAlert alert;
    RecordingDelegate delegate;
    AssetManager manager (&catalogue.server, &alert);
    manager.delegate = &delegate;
    const auto check = runCatalogueCheck (manager);
    EXPECT_TRUE (check.ok);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (! CatalogueService::inStore (c.path).exists(), c.removed);
    }

    // Looks at the file in its real place, apart from the path through the link.
    EXPECT_TRUE (outside.getChildFile (".through-a-link.part").existsAsFile());
}
