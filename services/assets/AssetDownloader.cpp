#include "AssetDownloader.h"

#include "services/assets/AssetManager.h"
#include "services/files/AppFolders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>

PackKey packKeyOf (const AssetPackBase* pack)
{
    if (const auto* package = dynamic_cast<const Package*> (pack))
        return { 0, package->id };

    if (const auto* fxPack = dynamic_cast<const FXPack*> (pack))
        return { 1, fxPack->id };

    return {};
}

namespace
{
/** Where a file is written while it arrives: a hidden sibling of the target,
    which only a complete answer replaces the target with. A crash in between
    then leaves no truncated asset that would count as present. */
juce::File partFileOf (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".part");
}

juce::File targetOfPartFile (const juce::File& part)
{
    const auto name = part.getFileName();
    return part.getSiblingFile (name.substring (1, name.length() - 5));
}
} // namespace

AssetDownloader::AssetDownloader (AssetManager* ownerToUse)
    : owner (ownerToUse)
{
    // The weak reference's shared part is made here, on one thread, so that
    // the download thread and a worker only ever copy it.
    juce::WeakReference<AssetDownloader> first (this);
    juce::ignoreUnused (first);
}

AssetDownloader::~AssetDownloader()
{
    std::vector<std::unique_ptr<AssetDownload>> items;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        cancelled = true;
        running = false;
        items.swap (queue);
    }

    discard (std::move (items));
    masterReference.clear();
}

//==============================================================================
juce::File AssetDownloader::assetFile (const std::string& subFolder, const std::string& fileName) const
{
    return owner->getAssetFile (subFolder, fileName);
}

void AssetDownloader::enqueue (Sample* asset, std::string subFolder, AssetPackBase* pack)
{
    // An empty name names no file (a package without a preview): nothing to
    // fetch, and the catalogue check counts it as present.
    if (asset == nullptr || asset->name.empty())
        return;

    if (! subFolder.empty())
    {
        const auto folder = juce::File (juce::String::fromUTF8 (owner->getAssetsFolder().c_str()))
                                .getChildFile (juce::String::fromUTF8 (subFolder.c_str()));

        if (! ensureFolderExists (folder))
            std::cout << "can't create directory" << std::endl;
    }

    const auto target = assetFile (subFolder, asset->name);

    if (target != juce::File() && target.existsAsFile() && target.getSize() > 0)
        return;

    auto item = std::make_unique<AssetDownload>();
    item->url = juce::URL (juce::String::fromUTF8 (asset->sampleUrl.c_str()));
    item->targetPath = target.getFullPathName();
    item->pack = pack;
    item->asset = asset;
    item->owner = this;

    const std::lock_guard<std::mutex> lock (stateLock);
    queue.push_back (std::move (item));
    ++remaining[packKeyOf (pack)];
}

void AssetDownloader::enqueuePackage (Package* package)
{
    if (package == nullptr)
        return;

    const std::string subFolder = package->id > 0 ? std::to_string (package->id) : std::string();

    for (auto* sample : package->samples)
        enqueue (sample, subFolder, package);

    if (package->sonicLogo != nullptr)
        enqueue (package->sonicLogo.get(), {}, package);

    if (package->preview != nullptr)
        enqueue (package->preview.get(), subFolder, package);
}

void AssetDownloader::enqueueCover (Package* package)
{
    if (package == nullptr || package->imageName.empty() || package->imageUrl.empty())
        return;

    const auto target = assetFile (package->id > 0 ? std::to_string (package->id) : std::string(), package->imageName);

    if (target != juce::File() && target.exists())
        return;

    auto item = std::make_unique<AssetDownload>();
    item->url = juce::URL (juce::String::fromUTF8 (package->imageUrl.c_str()));
    item->targetPath = target.getFullPathName();
    item->pack = package;
    item->owner = this;

    const std::lock_guard<std::mutex> lock (stateLock);
    queue.push_back (std::move (item));
    ++remaining[packKeyOf (package)];
}

void AssetDownloader::enqueueFxPack (FXPack* pack)
{
    if (pack == nullptr)
        return;

    for (auto* sample : pack->samples)
        if (sample != nullptr)
            enqueue (sample, "FX_" + std::to_string (sample->packId), pack);
}

//==============================================================================
void AssetDownloader::start()
{
    bool empty = false;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        total = static_cast<int> (queue.size());
        failedAssets.clear();
        cancelled = false;
        running = true;
        empty = queue.empty();
    }

    if (empty)
    {
        downloadNext();
        return;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        downloadNext();
        return;
    }

    juce::MessageManager::callAsync ([weak = juce::WeakReference<AssetDownloader> (this)]
                                     {
                                         if (auto* downloader = weak.get())
                                             downloader->downloadNext();
                                     });
}

void AssetDownloader::downloadNext()
{
    for (;;)
    {
        AssetDownload* item = nullptr;

        {
            const std::lock_guard<std::mutex> lock (stateLock);

            if (! running)
                return;

            if (queue.empty())
            {
                running = false;
                break;
            }

            item = queue.back().get();
        }

        // Only this thread removes items once the pass runs, so item stays
        // valid while its transfer connects without the lock.
        std::unique_ptr<juce::URL::DownloadTask> task;

        if (item->targetPath.isNotEmpty() && ! item->url.isEmpty() && ! juce::File (item->targetPath).isDirectory())
            task = item->url.downloadToFile (partFileOf (juce::File (item->targetPath)),
                                             juce::URL::DownloadTaskOptions().withListener (this).withUsePost (false));

        std::unique_ptr<AssetDownload> dropped;

        {
            const std::lock_guard<std::mutex> lock (stateLock);

            if (task != nullptr)
            {
                item->task = std::move (task);
                return;
            }

            // Not startable: dropped without a trace; its pack's count stays
            // above 0, so validation finds the file missing.
            dropped = std::move (queue.back());
            queue.pop_back();
        }
    }

    endPass (getFailedAssets());
}

void AssetDownloader::progress (juce::URL::DownloadTask*, juce::int64, juce::int64)
{
    double fraction = 0.0;

    {
        const std::lock_guard<std::mutex> lock (stateLock);

        if (! running || total <= 0)
            return;

        fraction = static_cast<double> (total - static_cast<int> (queue.size())) / static_cast<double> (total);
    }

    owner->reportProgress (fraction);
}

void AssetDownloader::finished (juce::URL::DownloadTask* task, bool success)
{
    const auto answeredWithError = task != nullptr && task->statusCode() != 200;

    // A transfer cut short, or an error page, must not take the asset's
    // place: it would count as present from then on (covers and effect
    // samples are never validated).
    if (task != nullptr)
    {
        const auto part = task->getTargetLocation();

        if (success && ! answeredWithError)
            part.moveFileTo (targetOfPartFile (part));

        part.deleteFile();
    }

    {
        const std::lock_guard<std::mutex> lock (stateLock);

        if (success)
            completedTransfers.push_back (task);

        if (! running || queue.empty())
            return;

        const auto& item = *queue.back();

        if (answeredWithError && item.asset != nullptr)
            failedAssets.push_back (item.asset);
    }

    juce::MessageManager::callAsync ([weak = juce::WeakReference<AssetDownloader> (this)]
                                     {
                                         if (auto* downloader = weak.get())
                                             downloader->onFileDone();
                                     });
}

void AssetDownloader::onFileDone()
{
    std::unique_ptr<AssetDownload> done;

    {
        const std::lock_guard<std::mutex> lock (stateLock);

        // A step posted before a cancel arrives after it: the pass is over.
        if (! running || queue.empty())
            return;

        done = std::move (queue.back());
        queue.pop_back();
        --remaining[packKeyOf (done->pack)];
        forgetTransfer (done->task.get());
    }

    done.reset();
    downloadNext();
}

void AssetDownloader::cancel()
{
    std::vector<std::unique_ptr<AssetDownload>> items;
    std::vector<Sample*> failures;

    {
        const std::lock_guard<std::mutex> lock (stateLock);

        if (! running)
            return;

        cancelled = true;
        running = false;
        items.swap (queue);
        failures = failedAssets;
    }

    discard (std::move (items));
    endPass (std::move (failures));
}

void AssetDownloader::endPass (std::vector<Sample*> failures)
{
    if (owner->delegate != nullptr)
        owner->delegate->stateChanged (static_cast<int> (AssetLoadState::Ready), 1.0);

    owner->downloadsFinished (std::move (failures));
}

void AssetDownloader::discard (std::vector<std::unique_ptr<AssetDownload>> items)
{
    for (auto& item : items)
    {
        if (item->task == nullptr)
            continue;

        const auto* transfer = item->task.get();
        item->task.reset();

        // The transfer's thread has ended: its finished() report, if any,
        // is in completedTransfers by now.
        bool complete = false;

        {
            const std::lock_guard<std::mutex> lock (stateLock);
            complete = forgetTransfer (transfer);
        }

        if (! complete)
            partFileOf (juce::File (item->targetPath)).deleteFile();
    }
}

bool AssetDownloader::forgetTransfer (const juce::URL::DownloadTask* transfer)
{
    const auto found = std::find (completedTransfers.begin(), completedTransfers.end(), transfer);

    if (found == completedTransfers.end())
        return false;

    completedTransfers.erase (found);
    return true;
}

//==============================================================================
int AssetDownloader::countCompletePacks() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    int count = 0;

    for (const auto& [key, count_] : remaining)
        if (count_ == 0)
            ++count;

    return count;
}

std::vector<Sample*> AssetDownloader::getFailedAssets() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return failedAssets;
}

bool AssetDownloader::isRunning() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return running;
}

int AssetDownloader::getNumQueued() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    return static_cast<int> (queue.size());
}
