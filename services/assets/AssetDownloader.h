#pragma once

#include "model/catalogue/AssetBase.h"
#include "model/catalogue/FXPack.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"
#include "services/assets/AssetTransfer.h"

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

/** One queued file. */
struct AssetDownload
{
    juce::String url;              ///< where to fetch the file
    juce::File target;             ///< the store file to write; juce::File() when the name is unusable
    AssetPackBase* pack = nullptr; ///< the Package or FXPack it belongs to
    Sample* asset = nullptr;       ///< the sample; null for a cover image
    bool stored = false;           ///< its transfer brought it into the store
};

/**
    Brings the catalogue's missing files into the asset store, one file at a
    time, newest queued first.

    The asset manager queues every file that is absent or empty on disk and
    calls start(); the downloader then fetches the files one after another
    through its AssetTransfer, counts per pack the queued files not yet
    stored, reports the fraction of files handled through
    AssetManager::reportProgress, and ends the pass with one Ready report and
    one hand-over to the asset manager's validation (the work of
    AssetManager::downloadsFinished) when its queue is empty or when cancel()
    is called, whichever comes first.

    A file arrives in a hidden ".<name>.part" file beside its target, which
    replaces the target only once the whole answer, of status 200, is there;
    so the store never holds a truncated asset, not even after a crash. A
    transfer that did not complete (an error status, a connection that broke
    or never answered, nothing received for the time-out, an answer larger
    than any file of the catalogue can be or one that would fill the disk
    (AssetTransfer::largestFile, AssetTransfer::freeSpaceMargin), the pass
    cancelled or the downloader destroyed while it ran) deletes its part
    file, so the next catalogue check finds the file missing again. Every target is named
    by AssetManager::getAssetFile, the one check that a path stays inside the
    store.

    The failure list: every queued sample whose file this pass could not
    bring into the store, in the order they were given up: the answer had a
    status other than 200 or none at all, it broke off or stalled for the
    time-out, it passed the largest file or the free-space margin, or the
    file could not even be started (no usable address, or
    its place in the store cannot be written). Not listed: covers (they are
    no samples), and the files that Skip left in the queue.

    Threads:
    - The enqueue family and start() run on the thread that prepares the
      download (a worker of the onboarding page, or the message thread).
      When the queue is empty, start() ends the pass on that thread.
    - Every file is started from the message thread: start() posts the first
      one there; each later one follows the step that a finished file posts.
    - The transfer's worker thread connects and reads, and reports progress
      and the end of each file to this object (transferProgress,
      transferFinished); it touches the queue only under stateLock.
    - cancel() and the destructor run on the message thread. Both stop the
      transfer in flight without waiting for the network.
    - Shared state: queue (and each item's stored flag), remaining,
      failedAssets, total, cancelled, running and pass sit under stateLock. The lock is never held while calling the
      transfer, the asset manager or its delegate, so the transfer's worker
      waiting for it cannot dead-lock with a message thread that waits for
      the worker.
*/
class AssetDownloader final
{
public:
    explicit AssetDownloader (AssetManager* owner);

    /** Stops the transfer in flight, joins its worker and discards every
        queued file (message thread); a posted step arriving later does
        nothing. */
    ~AssetDownloader();

    /** What the destructor does, without ending the pass or reporting
        anything: the owner calls it first, while the transfer's worker may
        still report progress through the owner, which reads this object.
        Message thread. */
    void stop();

    //==============================================================================
    /** Queues the sample's file when it is absent or empty on disk;
        subFolder may be empty (the store's root). A file the store cannot
        hold (a name that could leave the store, a sub-folder that is a link)
        is queued with no target, and is given up as it would be started. */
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

    /** Skip: drops every queued file, the one in flight included (its
        transfer is stopped at once, whatever it waits for), and ends the
        pass with Ready and the asset manager's validation with the failures
        so far, on the calling thread (the message thread). Does nothing when
        no pass is running, so a pass ends exactly once. */
    void cancel();

    /** The number of packs that had files queued and have had every one of
        them brought into the store: a file that failed, timed out or could
        not start leaves its pack incomplete. Any thread. */
    int countCompletePacks() const;

    //==============================================================================
    /** The samples this pass gave up (see the failure list above), in the
        order they were given up (a copy). Any thread. */
    std::vector<Sample*> getFailedAssets() const;

    /** True from start() until the pass has ended. Any thread. */
    bool isRunning() const;

    /** Files still queued, the one in flight included. Any thread. */
    int getNumQueued() const;

    /** The longest time, in milliseconds, a file may go without receiving
        anything (connecting, waiting for the answer, reading it) before it
        counts as failed; Server::defaultTimeoutMs unless set. Any thread;
        taken by each file as it starts. */
    void setTimeout (int milliseconds);

    /** The largest file and the disk's free-space margin, in bytes, for
        every later file (AssetTransfer::setLimits). Any thread. */
    void setLimits (juce::int64 largestFile, juce::int64 freeSpaceMargin);

private:
    //==============================================================================
    void downloadNext();
    void onFileDone();
    void endPass (std::vector<Sample*> failures);

    /** Posts a step to the message thread; it does nothing when the
        downloader is gone or a later pass has started meanwhile. */
    void postStep (int passOfStep, void (AssetDownloader::*step)());

    /** Transfer worker: reports (total - still queued) / total. */
    void transferProgress();

    /** Transfer worker: lists a sample that was not stored and posts the
        next step to the message thread. Nothing once the pass has ended. */
    void transferFinished (AssetTransfer::Result result);

    AssetManager* const owner;

    mutable std::mutex stateLock;
    std::vector<std::unique_ptr<AssetDownload>> queue; ///< the last item is in flight or next
    std::map<PackKey, int> remaining;                  ///< per pack, queued files not yet stored
    std::vector<Sample*> failedAssets;                 ///< samples given up this pass
    int total = 0;                                     ///< queue size at the pass's start
    bool cancelled = false;                            ///< the pass was skipped
    bool running = false;                              ///< a pass has started and not ended
    int pass = 0;                                      ///< counts the passes started

    /** Last, so that it is destroyed first: its worker calls into the
        members above until it has been joined. */
    AssetTransfer transfer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AssetDownloader)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetDownloader)
};
