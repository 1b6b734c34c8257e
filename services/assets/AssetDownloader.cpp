/*
 * Fetches queued files into the asset store one at a time, starting from the back of the queue.
 * The enqueue methods append items and raise a count per pack; start() opens a pass, and
 * downloadNext() hands the last item to the transfer. When that file ends, transferFinished()
 * records the result and posts onFileDone(), which removes the item, lowers the count if the file
 * was stored and calls downloadNext() again. A pass closes through endPass() once the queue is
 * empty or cancel() takes it over, while stop() ends it without a report.
 */
#include "AssetDownloader.h"

#include "services/assets/AssetManager.h"
#include "services/files/AppFolders.h"
#include "services/web/Server.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iostream>

// The kind keeps equal ids of different pack types apart: a Package with id 3 gives {0, 3}, an
// FXPack with id 3 gives {1, 3}. A null pack fails both casts and reaches the last return.
PackKey packKeyOf (const AssetPackBase* pack)
{
    if (const auto* package = dynamic_cast<const Package*> (pack))
        return { 0, package->id };

    if (const auto* fxPack = dynamic_cast<const FXPack*> (pack))
        return { 1, fxPack->id };

    return {};
}

AssetDownloader::AssetDownloader (AssetManager* ownerToUse)
    : owner (ownerToUse),
      transfer (Server::defaultTimeoutMs)
{
    // The weak reference's shared part is made here, on one thread, so that
    // the transfer's worker and the preparing thread only ever copy it.
    juce::WeakReference<AssetDownloader> first (this);
    juce::ignoreUnused (first);
}

AssetDownloader::~AssetDownloader()
{
    stop();
}

void AssetDownloader::stop()
{
    {
        // running goes down before the transfer is stopped, so a callback that still gets through
        // returns early. The lock must be free again by then, because the worker may be waiting
        // for it while cancel() waits for the worker.
        const std::lock_guard<std::mutex> lock (stateLock);
        cancelled = true;
        running = false;
    }

    transfer.cancel();

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        queue.clear();
    }

    // From here on, steps already posted to the message thread find a null weak reference and
    // return.
    masterReference.clear();
}

void AssetDownloader::setTimeout (int milliseconds)
{
    transfer.setTimeout (milliseconds);
}

void AssetDownloader::setLimits (juce::int64 largestFile, juce::int64 freeSpaceMargin)
{
    transfer.setLimits (largestFile, freeSpaceMargin);
}

//==============================================================================
void AssetDownloader::enqueue (Sample* asset, std::string subFolder, AssetPackBase* pack)
{
    // An empty name names no file (a package without a preview): nothing to
    // fetch, and the catalogue check counts it as present.
    if (asset == nullptr || asset->name.empty())
        return;

    if (! subFolder.empty())
    {
        const auto folder = owner->getAssetFolder (subFolder);

        if (folder == juce::File() || ! ensureFolderExists (folder))
            std::cout << "can't create directory" << std::endl;
    }

    const auto target = owner->getAssetFile (subFolder, asset->name);

    // A file of size 0 does not count as present and is queued again.
    if (target != juce::File() && target.existsAsFile() && target.getSize() > 0)
        return;

    auto item = std::make_unique<AssetDownload>();
    item->url = juce::String::fromUTF8 (asset->sampleUrl.c_str());
    item->target = target;
    item->pack = pack;
    item->asset = asset;

    const std::lock_guard<std::mutex> lock (stateLock);
    queue.push_back (std::move (item));
    // Raised under the same lock as the push, so the count and the queue agree. Only onFileDone()
    // lowers it, and only for a stored file.
    ++remaining[packKeyOf (pack)];
}

void AssetDownloader::enqueuePackage (Package* package)
{
    if (package == nullptr)
        return;

    // Package 12 uses the sub-folder "12"; an id of 0 or less means the store's root.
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

    const auto target = owner->getAssetFile (package->id > 0 ? std::to_string (package->id) : std::string(), package->imageName);

    if (target != juce::File() && target.exists())
        return;

    auto item = std::make_unique<AssetDownload>();
    item->url = juce::String::fromUTF8 (package->imageUrl.c_str());
    item->target = target;
    // asset stays null, so a cover that fails is left out of failedAssets but still keeps its
    // package's count above 0.
    item->pack = package;

    const std::lock_guard<std::mutex> lock (stateLock);
    queue.push_back (std::move (item));
    ++remaining[packKeyOf (package)];
}

void AssetDownloader::enqueueFxPack (FXPack* pack)
{
    if (pack == nullptr)
        return;

    // The folder comes from each sample's own packId, for instance "FX_7", while the count is kept
    // under the pack passed in.
    for (auto* sample : pack->samples)
        if (sample != nullptr)
            enqueue (sample, "FX_" + std::to_string (sample->packId), pack);
}

//==============================================================================
void AssetDownloader::start()
{
    bool empty = false;
    int thisPass = 0;

    {
        const std::lock_guard<std::mutex> lock (stateLock);
        total = static_cast<int> (queue.size());
        failedAssets.clear();
        cancelled = false;
        running = true;
        empty = queue.empty();
        // A new number for each pass lets postStep() recognise steps left over from an earlier
        // one.
        thisPass = ++pass;
    }

    if (empty || juce::MessageManager::existsAndIsCurrentThread())
    {
        downloadNext();
        return;
    }

    postStep (thisPass, &AssetDownloader::downloadNext);
}

void AssetDownloader::postStep (int passOfStep, void (AssetDownloader::*step)())
{
    juce::MessageManager::callAsync ([weak = juce::WeakReference<AssetDownloader> (this), passOfStep, step]
                                     {
                                         auto* downloader = weak.get();

                                         if (downloader == nullptr)
                                             return;

                                         // A step of a pass that has ended
                                         // must not act on a later one.
                                         {
                                             const std::lock_guard<std::mutex> lock (downloader->stateLock);

                                             if (downloader->pass != passOfStep)
                                                 return;
                                         }

                                         (downloader->*step)();
                                     });
}

void AssetDownloader::downloadNext()
{
    // Goes round again only when a file could not be started; a started transfer leaves the loop
    // and continues through its callbacks.
    for (;;)
    {
        AssetDownload* item = nullptr;

        {
            const std::lock_guard<std::mutex> lock (stateLock);

            if (! running)
                return;

            if (queue.empty())
            {
                // Cleared under the same lock that saw the empty queue, so a later cancel() finds
                // no running pass and cannot end it a second time.
                running = false;
                break;
            }

            // The item is only looked at here, not removed: transferFinished() finds the file in
            // flight at the back of the queue.
            item = queue.back().get();
        }

        // Only this thread removes items while the pass runs, so item stays
        // valid without the lock while its transfer starts.
        if (transfer.start (item->url, item->target,
                            [this] { transferProgress(); },
                            [this] (AssetTransfer::Result result) { transferFinished (result); }))
            return;

        // Not startable: no address, or no place in the store to write to.
        // Its pack's count stays above 0, so validation finds the file
        // missing.
        std::unique_ptr<AssetDownload> dropped;

        const std::lock_guard<std::mutex> lock (stateLock);
        dropped = std::move (queue.back());
        queue.pop_back();

        if (dropped->asset != nullptr)
            failedAssets.push_back (dropped->asset);
    }

    endPass (getFailedAssets());
}

void AssetDownloader::transferProgress()
{
    double fraction = 0.0;

    {
        const std::lock_guard<std::mutex> lock (stateLock);

        if (! running || total <= 0)
            return;

        // The file in flight still counts as queued: with a total of 4, the first file reports 0
        // and the last 0.75. The casts to double keep the division from truncating to 0.
        fraction = static_cast<double> (total - static_cast<int> (queue.size())) / static_cast<double> (total);
    }

    owner->reportProgress (fraction);
}

void AssetDownloader::transferFinished (AssetTransfer::Result result)
{
    int passOfFile = 0;

    {
        const std::lock_guard<std::mutex> lock (stateLock);

        if (! running || queue.empty())
            return;

        auto& item = *queue.back();
        item.stored = result.stored;

        if (! result.stored && item.asset != nullptr)
            failedAssets.push_back (item.asset);

        // Read under the lock, so the posted step carries the pass this file belongs to even if
        // another starts before it runs.
        passOfFile = pass;
    }

    postStep (passOfFile, &AssetDownloader::onFileDone);
}

void AssetDownloader::onFileDone()
{
    std::unique_ptr<AssetDownload> done;

    {
        const std::lock_guard<std::mutex> lock (stateLock);

        // A step posted before a cancel arrives after it: the pass is over.
        if (! running || queue.empty())
            return;

        // Moved into a variable outside the locked block, so the item outlives the lock and is
        // destroyed when the method returns.
        done = std::move (queue.back());
        queue.pop_back();

        // A file that did not arrive leaves its pack incomplete.
        if (done->stored)
            --remaining[packKeyOf (done->pack)];
    }

    // Called with the lock released, since downloadNext() takes it again and std::mutex is not
    // recursive.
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
        // The items live on in the local vector until this method returns, past the stop of the
        // transfer. Their packs' counts are not lowered, so skipped packs stay incomplete.
        items.swap (queue);
        failures = failedAssets;
    }

    // Returns as soon as the worker has let go: the part file of the file
    // in flight is gone, and no report of it follows.
    transfer.cancel();
    endPass (std::move (failures));
}

// Callers have already set running to false and released the lock, so the delegate and the owner
// may query this object from inside these calls.
void AssetDownloader::endPass (std::vector<Sample*> failures)
{
    if (owner->delegate != nullptr)
        owner->delegate->stateChanged (static_cast<int> (AssetLoadState::Ready), 1.0);

    owner->endDownloadPass (std::move (failures));
}

//==============================================================================
int AssetDownloader::countCompletePacks() const
{
    const std::lock_guard<std::mutex> lock (stateLock);
    int count = 0;

    // A pack with 3 files queued and 2 stored has a count of 1 and is left out. Packs that never
    // had a file queued have no entry; AssetManager::countCompletePacks() adds its own number for
    // those found complete by the check.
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
