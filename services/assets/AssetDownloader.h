#pragma once

#include "model/catalogue/AssetBase.h"
#include "model/catalogue/FXPack.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AssetManager;
class AssetDownloader;

/** Identifies a pack in the downloader's counts: kind 0 for a Package, 1 for
    an FXPack, with the pack's id. Ordered by kind, then id. */
struct PackKey
{
    int kind = 0;
    int id = 0;

    bool operator< (const PackKey& other) const noexcept
    {
        return kind != other.kind ? kind < other.kind : id < other.id;
    }

    bool operator== (const PackKey& other) const noexcept { return kind == other.kind && id == other.id; }
};

/** The key of a pack, found by its run-time type; {0, 0} for null or a pack
    of neither type. */
PackKey packKeyOf (const AssetPackBase* pack);

/** One queued file. Destroying it destroys its task first, which stops a
    running transfer and waits for the framework's download thread. */
struct AssetDownload
{
    juce::URL url;                                  ///< where to fetch the file
    juce::String targetPath;                        ///< full path of the file to write
    AssetPackBase* pack = nullptr;                  ///< the Package or FXPack it belongs to
    Sample* asset = nullptr;                        ///< the sample; null for a cover image
    AssetDownloader* owner = nullptr;               ///< the listener handed to the framework
    std::unique_ptr<juce::URL::DownloadTask> task;  ///< the running transfer; null until started
};

/**
    Brings the catalogue's missing files into the asset store, one file at a
    time, newest queued first.

    The asset manager queues every file that is absent or empty on disk and
    calls start(); the downloader then fetches the files through the
    framework's download-to-file facility, counts per pack the queued files
    not yet handled, lists the samples whose answer had a status other than
    200, reports the fraction of files handled through
    AssetManager::reportProgress, and ends the pass with one Ready report and
    one call of AssetManager::downloadsFinished when its queue is empty or
    when cancel() is called, whichever comes first.

    A file arrives in a hidden ".<name>.part" file beside its target, which
    replaces the target only once the whole answer, of status 200, is there;
    so the store never holds a truncated asset, not even after a crash. A
    transfer that did not complete (the framework reports a failure, or the
    connection broke before the announced length arrived, or the pass was
    cancelled or the downloader destroyed while it ran) deletes its partial
    file, so the next catalogue check finds the file missing again.

    Threads:
    - The enqueue family and start() run on the thread that prepares the
      download (a worker of the onboarding page, or the message thread).
      When the queue is empty, start() ends the pass on that thread.
    - Every file is started from the message thread: start() posts the first
      one there. So a file that finishes at once cannot meet an item whose
      task is not stored yet.
    - progress() and finished() run on the framework's download thread of the
      file in flight (one at a time).
    - The step after each file, cancel() and the destructor run on the
      message thread.
    - Shared state: queue, remaining, failedAssets, total, cancelled,
      running and completedTransfers sit under stateLock. The lock is never held while calling the
      framework (starting or destroying a transfer), the asset manager or its
      delegate, so a download thread waiting for it cannot dead-lock with a
      message thread that waits for that download thread.
*/
class AssetDownloader final : public juce::URL::DownloadTaskListener
{
public:
    explicit AssetDownloader (AssetManager* owner);

    /** Stops and discards every queued file (message thread); a posted step
        arriving later does nothing. */
    ~AssetDownloader() override;

    //==============================================================================
    /** Queues the sample's file when it is absent or empty on disk;
        subFolder may be empty (the store's root). A name that could leave
        the store is queued with no target and is dropped at its start. */
    void enqueue (Sample* asset, std::string subFolder, AssetPackBase* pack);

    /** The package's samples (in order), its sonic logo (root) and its
        preview. */
    void enqueuePackage (Package* package);

    /** The package's cover, when both its name and address are set and no
        file of that name exists (an existing cover is never fetched again,
        even when empty). */
    void enqueueCover (Package* package);

    /** The effect pack's samples, in its "FX_<id>" folder. */
    void enqueueFxPack (FXPack* pack);

    /** Begins a pass over the queue: records total, clears cancelled and
        the failures of an earlier pass (whose samples may be gone).
        With an empty queue the pass ends here, on the calling thread;
        otherwise the first file is started on the message thread (at once
        when called there, else posted). */
    void start();

    /** Skip: drops every queued file, the one in flight included, and ends
        the pass with Ready and AssetManager::downloadsFinished with the
        failures so far, on the calling thread (the message thread). Does
        nothing when no pass is running, so a pass ends exactly once. */
    void cancel();

    /** The number of packs that had files queued and have had every one of
        them handled. Any thread. */
    int countCompletePacks() const;

    //==============================================================================
    /** The samples whose answer had a status other than 200, in finishing
        order (a copy). Any thread. */
    std::vector<Sample*> getFailedAssets() const;

    /** True from start() until the pass has ended. Any thread. */
    bool isRunning() const;

    /** Files still queued, the one in flight included. Any thread. */
    int getNumQueued() const;

    //==============================================================================
    /** Download thread: reports (total - still queued) / total. */
    void progress (juce::URL::DownloadTask* task, juce::int64 bytesDownloaded, juce::int64 totalLength) override;

    /** Download thread: lists a sample answered with a status other than
        200, deletes the file of an incomplete transfer, and posts the next
        step to the message thread. Nothing once the pass has ended. */
    void finished (juce::URL::DownloadTask* task, bool success) override;

private:
    //==============================================================================
    void downloadNext();
    void onFileDone();
    void endPass (std::vector<Sample*> failures);
    juce::File assetFile (const std::string& subFolder, const std::string& fileName) const;

    /** Destroys the items (their transfers stop) and deletes the file of
        every transfer that had not completed. Never under stateLock. */
    void discard (std::vector<std::unique_ptr<AssetDownload>> items);

    /** Removes a transfer from completedTransfers; true when it was there.
        Under stateLock. */
    bool forgetTransfer (const juce::URL::DownloadTask* transfer);

    AssetManager* const owner;

    mutable std::mutex stateLock;
    std::vector<std::unique_ptr<AssetDownload>> queue; ///< the last item is in flight or next
    std::map<PackKey, int> remaining;                  ///< per pack, queued files not yet handled
    std::vector<Sample*> failedAssets;                 ///< answered with a status other than 200
    int total = 0;                                     ///< queue size at the pass's start
    bool cancelled = false;                            ///< the pass was skipped
    bool running = false;                              ///< a pass has started and not ended
    std::vector<const juce::URL::DownloadTask*> completedTransfers; ///< reported complete, not yet destroyed

    JUCE_DECLARE_WEAK_REFERENCEABLE (AssetDownloader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetDownloader)
};
