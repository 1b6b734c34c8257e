#include "AssetManager.h"

#include "services/files/AppFolders.h"
#include "services/web/Server.h"
#include "model/catalogue/CatalogueJson.h"
#include "platform/audio/StatedLength.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** The folder, opened for reading its entries, never through a link as its
    last step; -1 when it cannot be. */
int openFolder (const juce::File& folder)
{
    return ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

/** The names in the open folder that are folders, or that are not, as
    asked (links are no folders). */
std::vector<std::string> entriesOf (int folder, bool folders)
{
    std::vector<std::string> names;
    const int own = ::fcntl (folder, F_DUPFD_CLOEXEC, 0);
    auto* directory = own >= 0 ? ::fdopendir (own) : nullptr;

    if (directory == nullptr)
    {
        if (own >= 0)
            ::close (own);

        return names;
    }

    ::rewinddir (directory);

    while (const auto* entry = ::readdir (directory))
    {
        const std::string name (entry->d_name);
        struct stat info {};

        if (name != "." && name != ".." && ::fstatat (folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR (info.st_mode) == folders)
            names.push_back (name);
    }

    ::closedir (directory);
    return names;
}

/** Removes from folder (never through a link) each of its files, links
    included, that shouldGo picks; folders stay. */
void removeFilesIn (const juce::File& folder, const std::function<bool (const std::string&)>& shouldGo)
{
    const int descriptor = openFolder (folder);

    if (descriptor < 0)
        return;

    // Listed first, so that the folder does not change while it is read;
    // every step goes through the folder held open.
    for (const auto& name : entriesOf (descriptor, false))
        if (shouldGo (name))
            ::unlinkat (descriptor, name.c_str(), 0);

    ::close (descriptor);
}

/** Project files and videos: a saved project names them by their own path,
    wherever the user put them. */
bool mayBeNeededByAProject (const std::string& name)
{
    const auto extension = juce::String::fromUTF8 (name.c_str()).fromLastOccurrenceOf (".", true, false).toLowerCase();
    return juce::StringArray { ".zelq", ".xzq", ".mp4", ".avi" }.contains (extension);
}

const juce::uint32 tagColours[] = { 0xff4e2bde, 0xff1d9965, 0xffd66f24 };

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str());
}

void report (AlertBase* target, AlertType type, const std::string& message)
{
    if (target != nullptr)
        target->showAlert (type, message);
}
} // namespace

AssetManager::AssetManager()
    : AssetManager (&Server::getInstance(), nullptr)
{
}

AssetManager::AssetManager (Server* serverToUse, AlertBase* alertTargetToUse)
    : assetsFolder (AppFolders::getInstance().getAssetsFolder()),
      server (serverToUse),
      downloader (std::make_unique<AssetDownloader> (this)),
      alertTarget (alertTargetToUse != nullptr ? alertTargetToUse : &alert)
{
}

AssetManager::~AssetManager()
{
    // The downloader's items point into the documents: stop it first. Until
    // its transfer has stopped, the transfer's worker reports progress
    // through this object, which reads the downloader: it is stopped before
    // the pointer to it is cleared.
    downloader->stop();
    downloader.reset();
}

//==============================================================================
std::string AssetManager::getAssetsFolder() const
{
    return assetsFolder;
}

juce::File AssetManager::getStoreFolder() const
{
    // The store may itself be a link (moved to another disk, say): what it
    // holds is what lies at its real path.
    const auto store = juce::File (fromUtf8 (getAssetsFolder()));
    const std::unique_ptr<char, decltype (&std::free)> real (::realpath (store.getFullPathName().toRawUTF8(), nullptr), &std::free);

    return real != nullptr ? juce::File (juce::String::fromUTF8 (real.get())) : store;
}

juce::File AssetManager::getAssetFolder (const std::string& subFolder) const
{
    if (! isSafeAssetFileName (subFolder))
        return {};

    const auto store = getStoreFolder();

    if (subFolder.empty())
        return store;

    const auto folder = store.getChildFile (fromUtf8 (subFolder));

    // A sub-folder that is a link would take the store's writes and deletes
    // to wherever it points.
    if (! folder.isAChildOf (store) || folder.isSymbolicLink())
        return {};

    return folder;
}

juce::File AssetManager::getAssetFile (const std::string& subFolder, const std::string& fileName) const
{
    if (fileName.empty() || ! isSafeAssetFileName (fileName))
        return {};

    const auto folder = getAssetFolder (subFolder);

    if (folder == juce::File())
        return {};

    auto file = folder.getChildFile (fromUtf8 (fileName));

    // The names were checked above; this holds whatever they turn out to be.
    if (file.getParentDirectory() != folder || ! file.isAChildOf (getStoreFolder()))
        return {};

    return file;
}

bool AssetManager::assetFileExists (std::string fileName, std::string subFolder)
{
    if (! subFolder.empty())
    {
        const auto folder = getAssetFolder (subFolder);

        if (folder == juce::File() || ! ensureFolderExists (folder))
            std::cout << "can't create directory" << std::endl;
    }

    // An empty name names no file: nothing is missing (a package without a
    // preview).
    if (fileName.empty())
        return true;

    const auto file = getAssetFile (subFolder, fileName);
    return file != juce::File() && file.existsAsFile() && file.getSize() > 0;
}

//==============================================================================
bool AssetManager::beginActivity (Activity from, Activity to)
{
    const std::lock_guard<std::mutex> lock (activityLock);

    if (activity != from)
        return false;

    activity = to;
    return true;
}

void AssetManager::endActivity()
{
    const std::lock_guard<std::mutex> lock (activityLock);
    activity = Activity::none;
}

bool AssetManager::fetchCatalogue (CatalogueCallback callback)
{
    if (! beginActivity (Activity::none, Activity::checking))
        return false;

    CheckOutcome outcome;

    {
        // The check ends here whatever happens inside it.
        const juce::ScopeGuard ended { [this] { endActivity(); } };

        if (packages != nullptr)
            packages->clear();

        droppedPackages.clear();
        packages = nullptr;
        selectedPackage = nullptr;
        fxPacks = nullptr;
        tagCollections = nullptr;
        completePacks = 0;

        ensureFolderExists (juce::File (fromUtf8 (getAssetsFolder())));

        // No download runs during a check: any part file is a leftover.
        removePartFiles();

        server->getPackages (
            [this, &outcome] (bool ok, juce::String packagesText, juce::String samplesText,
                              juce::String tagsText, juce::String fxPacksText, juce::String fxSamplesText)
            {
                outcome = onCatalogue (ok, packagesText, samplesText, tagsText, fxPacksText, fxSamplesText);
            });
    }

    // Reported once the check is over, so that what the callback starts
    // (a download, or validation) is not taken for a second check.
    if (outcome.ok && ! outcome.readable)
    {
        if (delegate != nullptr)
            delegate->stateChanged (static_cast<int> (AssetLoadState::MissingPackages), 0.0);
    }
    else if (callback)
    {
        callback (outcome.ok, outcome.ok ? outcome.completePacks : 0, outcome.needsDownload);
    }

    return true;
}

template <typename Document>
std::unique_ptr<Document> AssetManager::readDocument (const char* what, const juce::String& text)
{
    // The documents throw on text they cannot read; this runs on a worker,
    // where an escaping exception would end the program.
    try
    {
        return std::make_unique<Document> (text.toStdString(), alertTarget);
    }
    catch (const nlohmann::json::exception& e)
    {
        report (alertTarget, AlertType::JsonError, std::string ("Catalogue : ") + what + " / " + e.what());
    }
    catch (const std::invalid_argument& e)
    {
        report (alertTarget, AlertType::JsonError, std::string ("Catalogue : ") + what + " / " + e.what());
    }
    catch (const std::out_of_range& e)
    {
        report (alertTarget, AlertType::JsonError, std::string ("Catalogue : ") + what + " / " + e.what());
    }

    return nullptr;
}

AssetManager::CheckOutcome AssetManager::onCatalogue (bool ok, const juce::String& packagesText, const juce::String& samplesText,
                                                      const juce::String& tagsText, const juce::String& fxPacksText,
                                                      const juce::String& fxSamplesText)
{
    CheckOutcome outcome;

    if (! ok)
        return outcome;

    outcome.ok = true;

    // The new documents replace the old ones whole: a document that cannot
    // be read leaves none behind, never the previous check's.
    packagesWrapper = readDocument<PackagesWrapper> ("packages", packagesText);
    audioDataWrapper = readDocument<AudioDataWrapper> ("samples", samplesText);
    tagsWrapper = readDocument<TagsWrapper> ("tagCollections", tagsText);
    fxPacksWrapper = readDocument<FxPacksWrapper> ("fxPacks", fxPacksText);
    fxSampleWrapper = readDocument<FxSampleWrapper> ("fxSamples", fxSamplesText);

    if (packagesWrapper == nullptr || audioDataWrapper == nullptr || tagsWrapper == nullptr)
        return outcome;

    outcome.readable = true;

    packages = &packagesWrapper->packages;
    fxPacks = fxPacksWrapper != nullptr ? &fxPacksWrapper->fxPacks : nullptr;
    bool needsDownload = false;

    for (auto& package : *packages)
    {
        audioDataWrapper->linkSamplesToPackage (package);
        const auto key = package.getKey().toStdString();
        int missing = 0;

        for (const auto* sample : package.samples)
            if (! assetFileExists (sample->name, key))
                ++missing;

        if (! assetFileExists (package.sonicLogo->name, {}))
            ++missing;

        if (! assetFileExists (package.preview->name, key))
            ++missing;

        if (! package.imageName.empty() && ! assetFileExists (package.imageName, key))
            ++missing;

        if (missing > 0)
            needsDownload = true;
        else
            ++completePacks;
    }

    if (fxPacks != nullptr)
    {
        for (auto& pack : *fxPacks)
        {
            if (fxSampleWrapper != nullptr)
                fxSampleWrapper->linkSamplesToFxPack (pack);

            const auto key = pack.getKey().toStdString();
            int missing = 0;

            for (const auto* sample : pack.samples)
                if (! assetFileExists (sample->name, key))
                    ++missing;

            if (missing > 0)
                needsDownload = true;
            else
                ++completePacks;
        }
    }

    outcome.completePacks = completePacks;
    outcome.needsDownload = needsDownload;
    return outcome;
}

//==============================================================================
void AssetManager::downloadAssets()
{
    if (! beginActivity (Activity::none, Activity::downloading))
        return;

    if (delegate != nullptr)
        delegate->stateChanged (static_cast<int> (AssetLoadState::PreparingDownload), 1.0);

    std::vector<std::string> packageIds, fxPackIds;

    if (packages != nullptr)
        for (const auto& package : *packages)
            packageIds.push_back (std::to_string (package.id));

    if (fxPacks != nullptr)
        for (const auto& pack : *fxPacks)
            fxPackIds.push_back (std::to_string (pack.id));

    bool answered = false;

    server->getAssets (
        [this, &answered] (bool ok, juce::String packagesText, juce::String samplesText, juce::String fxSamplesText)
        {
            answered = true;
            onAssetUrls (ok, packagesText, samplesText, fxSamplesText);
        },
        packageIds,
        fxPackIds);

    if (! answered)
        onAssetUrls (false, {}, {}, {});
}

void AssetManager::mergeAddresses (const char* what, JsonWrapper* document, const juce::String& text)
{
    if (document == nullptr)
        return;

    try
    {
        document->updateFromJson (text.toStdString());
    }
    catch (const nlohmann::json::exception& e)
    {
        report (alertTarget, AlertType::JsonError, std::string ("Assets : ") + what + " / " + e.what());
    }
    catch (const std::invalid_argument& e)
    {
        report (alertTarget, AlertType::JsonError, std::string ("Assets : ") + what + " / " + e.what());
    }
    catch (const std::out_of_range& e)
    {
        report (alertTarget, AlertType::JsonError, std::string ("Assets : ") + what + " / " + e.what());
    }
}

void AssetManager::onAssetUrls (bool ok, const juce::String& packagesText, const juce::String& samplesText,
                                const juce::String& fxSamplesText)
{
    // A failed request carries no addresses: nothing is merged, the queued
    // files cannot start, and the pass ends in validation as usual.
    if (ok)
    {
        mergeAddresses ("packages", packagesWrapper.get(), packagesText);
        mergeAddresses ("samples", audioDataWrapper.get(), samplesText);
        mergeAddresses ("fxSamples", fxSampleWrapper.get(), fxSamplesText);
    }

    if (packages != nullptr)
    {
        for (auto& package : *packages)
        {
            downloader->enqueuePackage (&package);
            downloader->enqueueCover (&package);
        }
    }

    if (fxPacks != nullptr)
        for (auto& pack : *fxPacks)
            downloader->enqueueFxPack (&pack);

    downloader->start();
}

void AssetManager::reportProgress (double fraction)
{
    if (delegate == nullptr)
        return;

    const auto state = fraction == 1.0 ? AssetLoadState::Ready : AssetLoadState::Downloading;
    delegate->stateChanged (static_cast<int> (state), fraction);
}

int AssetManager::countCompletePacks() const
{
    return completePacks + downloader->countCompletePacks();
}

//==============================================================================
void AssetManager::downloadsFinished (std::vector<Sample*> failedAssets)
{
    if (! beginActivity (Activity::none, Activity::validating))
        return;

    validate (std::move (failedAssets));
}

void AssetManager::endDownloadPass (std::vector<Sample*> failedAssets)
{
    {
        const std::lock_guard<std::mutex> lock (activityLock);
        activity = Activity::validating;
    }

    validate (std::move (failedAssets));
}

void AssetManager::validate (std::vector<Sample*> failedAssets)
{
    // Over when assetsReady has returned: until then the failure list names
    // samples that a new check would free.
    const juce::ScopeGuard ended { [this] { endActivity(); } };

    if (delegate != nullptr)
        delegate->stateChanged (static_cast<int> (AssetLoadState::Ready), 1.0);

    usedTags.clear();
    brands.clear();

    if (packages != nullptr)
    {
        // A dropped package still owns its sonic logo and preview, which the
        // failure list may name: it is kept aside, not destroyed.
        std::vector<Package> kept;
        const auto named = namedFiles();

        for (auto& package : *packages)
        {
            removeUnnamedFiles (package, named);

            std::vector<Sample*> refused;
            const auto check = validatePackage (package, refused);

            // A file deleted here was stored whole yet is no sound the program
            // can play: it is named with the files the download gave up.
            for (auto* sample : refused)
                if (std::find (failedAssets.begin(), failedAssets.end(), sample) == failedAssets.end())
                    failedAssets.push_back (sample);

            if (check.keeps())
            {
                kept.push_back (std::move (package));
                continue;
            }

            // A package that only waits for files (a failed or skipped
            // download) goes quietly: the download's failures name them.
            if (! check.reasons.isEmpty())
                report (alertTarget, AlertType::JsonError,
                        "Package : " + std::to_string (package.id) + " / " + check.reasons.joinIntoString (" ; ").toStdString());

            droppedPackages.push_back (std::move (package));
        }

        *packages = std::move (kept);

        for (auto& package : *packages)
        {
            for (const auto& tag : package.tags)
            {
                package.tagSet.insert (tag);
                usedTags.insert (tag);
            }

            package.loadImage (getAssetsFolder());
            brands.insert (package.brand);
        }
    }

    assignTagColours();

    if (packages != nullptr)
        for (auto& package : *packages)
            package.updateSortedTags (tagCollections);

    // Erasing moved the packages: an earlier selection no longer points at
    // the package it named. With no package left, there is none to select,
    // and the delegate can tell from the null selection.
    selectedPackage = packages != nullptr && ! packages->empty() ? &packages->front() : nullptr;

    if (audioDataWrapper != nullptr && delegate != nullptr)
        delegate->assetsReady (std::move (failedAssets));
}

AssetManager::PackageCheck AssetManager::validatePackage (Package& package, std::vector<Sample*>& refused)
{
    PackageCheck check;

    if (package.samples.empty())
        check.add ("no samples");

    if (package.sonicLogo == nullptr || package.sonicLogo->name.empty())
        check.add ("no sonic logo");

    // A score names its samples by id, and a sample is played from its file.
    std::unordered_set<int> ids;

    for (const auto* sample : package.samples)
    {
        if (sample == nullptr)
            continue;

        if (sample->name.empty())
            check.add ("no file name : sample " + std::to_string (sample->id));
        else if (! ids.insert (sample->id).second)
            check.add ("duplicate sample id : " + std::to_string (sample->id));
    }

    // Every file is looked at, even after one has failed: each file that is
    // no sound is deleted now, so the next pass fetches all of them again
    // rather than one per start.
    const auto accept = [this, &check, &refused] (Sample* sample)
    {
        const auto result = checkAsset (sample);

        if (result.outcome == AssetCheck::valid)
        {
            removeStaleWav (sample);
            return;
        }

        if (result.outcome == AssetCheck::refused)
        {
            refused.push_back (sample);
            check.add (result.reason + " : " + sample->name);
            return;
        }

        // Missing: its download failed, was skipped or could not start, and
        // is reported with the download's failures.
        check.missing = true;
    };

    if (package.sonicLogo != nullptr && ! package.sonicLogo->name.empty())
        accept (package.sonicLogo.get());

    if (package.preview != nullptr && ! package.preview->name.empty())
        accept (package.preview.get());

    for (auto* sample : package.samples)
    {
        if (sample == nullptr)
            check.missing = true;
        else if (! sample->name.empty())
            accept (sample);
    }

    return check;
}

std::pair<std::string, juce::File> AssetManager::storeFileOf (const Sample& sample) const
{
    const auto subFolder = sample.packId > 0 ? std::to_string (sample.packId) : std::string();
    return { subFolder, getAssetFile (subFolder, sample.name) };
}

std::pair<std::string, juce::File> AssetManager::coverFileOf (const Package& package) const
{
    const auto subFolder = package.id > 0 ? std::to_string (package.id) : std::string();
    return { subFolder, getAssetFile (subFolder, package.imageName) };
}

std::map<std::string, std::unordered_set<std::string>> AssetManager::namedFiles() const
{
    std::map<std::string, std::unordered_set<std::string>> named;

    const auto add = [&named] (const std::pair<std::string, juce::File>& place)
    {
        // By the name the file has on disk, as the downloader writes it.
        if (place.second != juce::File())
            named[place.first].insert (place.second.getFileName().toStdString());
    };

    if (packages == nullptr)
        return named;

    for (const auto& package : *packages)
    {
        for (const auto* sample : package.samples)
            if (sample != nullptr)
                add (storeFileOf (*sample));

        for (const auto* owned : { package.sonicLogo.get(), package.preview.get() })
            if (owned != nullptr)
                add (storeFileOf (*owned));

        add (coverFileOf (package));
    }

    return named;
}

void AssetManager::removeUnnamedFiles (const Package& package, const std::map<std::string, std::unordered_set<std::string>>& named) const
{
    // A record that names no files (no samples, a sample without a name)
    // is no guide to what its folder should hold.
    const auto namesItsFiles = ! package.samples.empty()
                            && std::all_of (package.samples.begin(), package.samples.end(),
                                            [] (const Sample* sample) { return sample != nullptr && ! sample->name.empty(); });

    if (! namesItsFiles || package.id <= 0)
        return;

    const auto subFolder = std::to_string (package.id);
    const auto folder = getAssetFolder (subFolder);

    if (folder == juce::File())
        return;

    const auto found = named.find (subFolder);

    removeFilesIn (folder, [&found, &named] (const std::string& name)
                   { return ! mayBeNeededByAProject (name) && (found == named.end() || found->second.count (name) == 0); });
}

void AssetManager::removePartFiles() const
{
    const auto isPart = [] (const std::string& name) { return AssetTransfer::isPartFileName (name); };
    const auto store = getStoreFolder();
    removeFilesIn (store, isPart);

    const int descriptor = openFolder (store);

    if (descriptor < 0)
        return;

    for (const auto& name : entriesOf (descriptor, true))
    {
        const auto folder = getAssetFolder (name);

        if (folder != juce::File())
            removeFilesIn (folder, isPart);
    }

    ::close (descriptor);
}

bool AssetManager::validateAsset (Sample* sample)
{
    return checkAsset (sample).outcome == AssetCheck::valid;
}

AssetManager::AssetCheck AssetManager::checkAsset (Sample* sample)
{
    if (sample == nullptr)
        return { AssetCheck::missing, {} };

    const auto file = storeFileOf (*sample).second;

    if (file == juce::File() || ! file.existsAsFile())
        return { AssetCheck::missing, {} };

    const std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    std::string refusal;

    if (reader == nullptr || reader->numChannels == 0 || ! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate))
        refusal = "not a sound file";
    else if (! platform::statedLengthFits (*reader, file))
        refusal = "states more samples than the file holds";

    if (! refusal.empty())
    {
        file.deleteFile();
        return { AssetCheck::refused, refusal };
    }

    sample->localPath = file.getFullPathName().toStdString();
    sample->lengthInSamples = reader->lengthInSamples;
    sample->sampleRate = reader->sampleRate;
    return { AssetCheck::valid, {} };
}

void AssetManager::removeStaleWav (Sample* sample)
{
    if (sample == nullptr || sample->localPath.empty())
        return;

    const auto file = juce::File (fromUtf8 (sample->localPath));

    if (! file.hasFileExtension ("flac"))
        return;

    const auto wav = file.withFileExtension ("wav");
    const auto folder = wav.getParentDirectory();
    const auto subFolder = folder == getStoreFolder() ? std::string() : folder.getFileName().toStdString();

    // Only a file of the store goes: never one outside it, nor one reached
    // through a sub-folder that is a link.
    if (getAssetFile (subFolder, wav.getFileName().toStdString()) != wav)
        return;

    if (wav.existsAsFile())
        wav.deleteFile();
}

//==============================================================================
void AssetManager::assignTagColours()
{
    tagCollections = tagsWrapper != nullptr ? &tagsWrapper->collections : nullptr;

    if (tagCollections == nullptr)
        return;

    removeUnusedTags();

    std::vector<TagCollection*> byId;

    for (auto& [name, collection] : *tagCollections)
        byId.push_back (&collection);

    std::stable_sort (byId.begin(), byId.end(), [] (const TagCollection* a, const TagCollection* b) { return a->id < b->id; });

    for (size_t i = 0; i < byId.size() && i < std::size (tagColours); ++i)
        byId[i]->colour = juce::Colour (tagColours[i]);
}

void AssetManager::removeUnusedTags()
{
    for (auto& [name, collection] : *tagCollections)
    {
        auto& tags = collection.tags;
        tags.erase (std::remove_if (tags.begin(), tags.end(), [this] (const std::string& tag) { return usedTags.count (tag) == 0; }),
                    tags.end());
    }
}

//==============================================================================
std::vector<Sample*> AssetManager::getShuffledSamples() const
{
    if (selectedPackage == nullptr)
        return {};

    auto samples = selectedPackage->samples;
    shuffleSamples (samples);
    return samples;
}

Sample* AssetManager::findSampleById (int id) const
{
    // Ids are unique within a package, so the package's own order gives the
    // same answer as a shuffled copy, without a random_device read for every
    // event the score reader resolves.
    if (selectedPackage == nullptr)
        return nullptr;

    for (auto* sample : selectedPackage->samples)
        if (sample != nullptr && sample->id == id)
            return sample;

    return nullptr;
}
