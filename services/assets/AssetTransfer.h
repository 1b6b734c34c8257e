#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

/**
    Fetches one address at a time into one file of the asset store, with an
    HTTP(S) GET on a worker thread of its own (libcurl's multi interface).

    The answer arrives in the hidden file ".<name>.part" beside the target.
    Only a complete answer of status 200 takes the target's place (one
    rename, which replaces the target whatever it was, a link included);
    anything else deletes the part file. The part file is always made afresh
    and never through a link, and the target's folder is held open from the
    start of the transfer to its end: every create, rename and delete happens
    in the folder that was checked when the transfer started, even if its
    path is swapped for a link meanwhile. The folder itself must not be a
    link.

    A transfer ends as not stored when nothing arrives for the time-out: this
    bounds the connection, the wait for the answer's headers and any stall
    during its body. It also ends, its part file deleted, as soon as the
    answer states or passes largestFile bytes, or would leave less than
    freeSpaceMargin bytes free on the part file's disk: a service that sends
    without end can neither fill the disk nor keep the transfer going. Only
    http and https are fetched, redirects included. The worker keeps its
    connections between transfers, so a run of files from one host pays for
    one connection.

    While it is written, the part file is registered with
    platform::UnfinishedFile, so that the program's end by a signal removes
    it too. A part file left by a program killed outright is removed when the
    same file is fetched again, or by whoever sweeps the store at the start.

    Threads:
    - start(), cancel(), setTimeout() and the destructor run on any thread but
      the worker (the downloader calls them on the message thread).
    - The callbacks run on the worker: progress once as the transfer begins
      and again whenever data arrives, finished once at its end, unless the
      transfer was cancelled first. They must return quickly and must never
      wait for a thread that may be inside cancel().
    - Shared state (the job waiting or in flight, its phase and the cancel
      request) sits under jobLock; the curl handles are the worker's alone,
      except that cancel() wakes the worker through curl_multi_wakeup, which
      libcurl allows from any thread.
*/
class AssetTransfer final
{
public:
    /** The largest file a transfer stores, in bytes: 1 GiB. The catalogue's
        files are the loops, events, previews and sonic logos of its packages
        (sound in WAV, AIFF, FLAC, Ogg Vorbis or MP3) and their cover
        pictures. The longest of them, a preview, lasts minutes; 1 GiB holds
        more than 100 minutes of stereo CD sound as WAV, or half an hour at
        96 kHz and 24 bits. Decoded to the 32-bit samples the program plays
        from, a sound file this large takes at least 1 GiB of memory, four
        times the program's whole sample cache (256 MiB). An answer that
        states more, or sends more, is refused. */
    static constexpr juce::int64 largestFile = juce::int64 { 1 } << 30;

    /** The free space, in bytes, that a transfer leaves on the disk of the
        store: 256 MiB, for the program's own logs, settings, project saves
        and exports, and for everything else on that disk. A transfer whose
        answer would bring the free space below it ends. */
    static constexpr juce::int64 freeSpaceMargin = juce::int64 { 256 } << 20;

    /** A limit that ended a transfer. */
    enum class Limit
    {
        none,     ///< none did
        size,     ///< the answer stated or sent more than the largest file
        freeSpace ///< the answer would have left less than the margin free
    };

    /** How a transfer ended. */
    struct Result
    {
        int status = 0;             ///< HTTP status of the final answer; 0 when none came
        bool stored = false;        ///< the whole answer, of status 200, replaced the target
        Limit limit = Limit::none;  ///< the limit that ended it, if one did
    };

    using ProgressCallback = std::function<void()>;
    using FinishedCallback = std::function<void (Result)>;

    /** No transfer runs until start(); the worker thread is made by the
        first one. timeoutMs: see setTimeout(). */
    explicit AssetTransfer (int timeoutMs);

    /** Cancels the transfer in flight and joins the worker. */
    ~AssetTransfer();

    //==============================================================================
    /** The longest time, in milliseconds, that a transfer may go without
        receiving anything (connecting, waiting for the answer, reading it)
        before it ends as not stored. Taken by each transfer as it begins. */
    void setTimeout (int milliseconds);

    int getTimeout() const;

    /** The largest file and the free-space margin, in bytes (largestFile
        and freeSpaceMargin unless set). Taken by each transfer as it
        begins. */
    void setLimits (juce::int64 largestFileBytes, juce::int64 freeSpaceMarginBytes);

    //==============================================================================
    /** Begins fetching url into target, through target's part file. When
        the previous transfer is still calling its finished callback, waits
        for it to return. Returns false, and leaves everything as it was,
        when a transfer is already waiting or in flight, the address is empty, the target is a folder,
        or the part file cannot be made (the folder is missing or is a link,
        the name is too long, ...). */
    bool start (const juce::String& url, const juce::File& target, ProgressCallback progress, FinishedCallback finished);

    /** Ends the transfer waiting or in flight, at once: it never waits for
        the network, only for the worker to let go (and, when finished has
        already begun, for it to return). Afterwards the abandoned transfer's
        part file is gone and its finished callback will not run. Returns
        true when a transfer was abandoned, false when there was none or it
        had already finished. */
    bool cancel();

    /** True while a transfer is waiting or in flight. Any thread. */
    bool isBusy() const;

    /** The part file a transfer into a file of that name writes:
        "." + name + ".part". */
    static std::string partFileNameFor (const std::string& targetName);

    /** True for a name partFileNameFor can give: a hidden name ending in
        ".part". */
    static bool isPartFileName (const std::string& name);

private:
    //==============================================================================
    struct Job;
    struct Outcome;
    struct Curl;

    enum class Phase
    {
        idle,     ///< nothing to do
        waiting,  ///< a job was handed over; the worker has not taken it yet
        running,  ///< the worker is fetching
        finishing ///< the worker is storing the answer and calling finished
    };

    void run();
    Outcome perform (Job& job);
    void ensureWorker();

    static std::unique_ptr<Job> prepareJob (const juce::String& url, const juce::File& target);
    static void discardPartFile (Job& job);
    static size_t receiveBody (char* data, size_t size, size_t count, void* job);
    static size_t receiveHeader (char* data, size_t size, size_t count, void* job);

    std::atomic<int> timeoutMs;
    std::atomic<juce::int64> largestFileBytes { largestFile }, freeSpaceMarginBytes { freeSpaceMargin };

    mutable std::mutex jobLock;
    std::condition_variable jobChanged;
    Phase phase = Phase::idle;
    std::unique_ptr<Job> waitingJob;
    bool quitting = false;
    std::atomic<bool> cancelRequested { false };

    std::unique_ptr<Curl> curl; ///< made with the worker; its handles are the worker's
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssetTransfer)
};
