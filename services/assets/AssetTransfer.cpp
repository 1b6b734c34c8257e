#include "AssetTransfer.h"

#include "platform/net/CurlLibrary.h"
#include "platform/process/UnfinishedFile.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

/** The longest single wait of the worker, so that it looks at the clock
    and the cancel request at least this often even without a wake-up. */
constexpr std::chrono::milliseconds longestPoll { 1000 };

/** How much a transfer writes between two looks at the disk's free space. */
constexpr juce::int64 spaceCheckInterval = juce::int64 { 8 } << 20;

/** The block libcurl hands over at most: fewer, larger writes. */
constexpr long receiveBlockBytes = 128 * 1024;

/** Catalogue addresses may hold spaces, which libcurl refuses in a URL. */
std::string addressFor (const juce::String& url)
{
    return url.trim().replace (" ", "%20").toStdString();
}
} // namespace

//==============================================================================
struct AssetTransfer::Curl
{
    Curl()
    {
        // Without libcurl no handle is made, and every transfer fails.
        if (! curl::initialise().empty())
            return;

        multi = curl_multi_init();
        easy = curl_easy_init();
    }

    ~Curl()
    {
        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    bool isValid() const noexcept { return multi != nullptr && easy != nullptr; }

    CURLM* multi = nullptr;
    CURL* easy = nullptr; ///< reused, so its connection stays open between files

    JUCE_DECLARE_NON_COPYABLE (Curl)
};

/** One transfer: where it writes and whom it tells. Closing the job closes
    its files; it deletes nothing by itself. */
struct AssetTransfer::Job
{
    ~Job()
    {
        // Its registration names the folder by its descriptor: it goes first.
        unfinished.reset();

        if (part >= 0)
            ::close (part);

        if (folder >= 0)
            ::close (folder);
    }

    /** False, with limit set, when bytes more would pass the largest file
        or bring the disk's free space below the margin. */
    bool allows (size_t bytes);

    std::string url;
    std::string targetName, partName;
    int folder = -1; ///< the target's folder, open for the whole transfer
    int part = -1;   ///< the part file while it is written
    std::optional<platform::UnfinishedFile> unfinished;

    ProgressCallback progress;
    FinishedCallback finished;

    const std::atomic<bool>* cancelRequested = nullptr;
    CURL* easy = nullptr;
    Clock::time_point lastActivity;
    bool writeFailed = false;

    juce::int64 largestFile = AssetTransfer::largestFile;
    juce::int64 freeSpaceMargin = AssetTransfer::freeSpaceMargin;
    juce::int64 written = 0;
    juce::int64 nextSpaceCheck = 0; ///< the first block always looks
    Limit limit = Limit::none;
};

bool AssetTransfer::Job::allows (size_t bytes)
{
    const auto after = written + static_cast<juce::int64> (bytes);

    if (after > largestFile)
    {
        limit = Limit::size;
        return false;
    }

    if (after <= nextSpaceCheck)
        return true;

    // What is still to come: at least this block, at most what the answer
    // states (a length beyond the largest file was refused before the body).
    curl_off_t stated = -1;
    curl_easy_getinfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &stated);
    const auto coming = std::max<juce::int64> (after, static_cast<juce::int64> (stated)) - written;

    struct statvfs disk {};

    if (::fstatvfs (part, &disk) == 0)
    {
        const auto available = static_cast<juce::int64> (disk.f_bavail) * static_cast<juce::int64> (disk.f_frsize);

        if (available - coming < freeSpaceMargin)
        {
            limit = Limit::freeSpace;
            return false;
        }
    }

    nextSpaceCheck = after + spaceCheckInterval;
    return true;
}

struct AssetTransfer::Outcome
{
    long status = 0;
    bool complete = false;     ///< every byte of the answer arrived and was written
    Limit limit = Limit::none; ///< a limit ended the transfer
};

//==============================================================================
AssetTransfer::AssetTransfer (int timeoutMsToUse)
    : timeoutMs (timeoutMsToUse)
{
}

AssetTransfer::~AssetTransfer()
{
    cancel();

    {
        const std::lock_guard<std::mutex> lock (jobLock);
        quitting = true;
    }

    jobChanged.notify_all();

    if (worker.joinable())
        worker.join();

    curl.reset();
}

void AssetTransfer::setTimeout (int milliseconds)
{
    timeoutMs = std::max (1, milliseconds);
}

int AssetTransfer::getTimeout() const
{
    return timeoutMs;
}

void AssetTransfer::setLimits (juce::int64 largestFileToUse, juce::int64 freeSpaceMarginToUse)
{
    largestFileBytes = std::max<juce::int64> (0, largestFileToUse);
    freeSpaceMarginBytes = std::max<juce::int64> (0, freeSpaceMarginToUse);
}

bool AssetTransfer::isBusy() const
{
    const std::lock_guard<std::mutex> lock (jobLock);
    return phase != Phase::idle;
}

std::string AssetTransfer::partFileNameFor (const std::string& targetName)
{
    return "." + targetName + ".part";
}

bool AssetTransfer::isPartFileName (const std::string& name)
{
    const std::string suffix = ".part";
    return name.size() > suffix.size() + 1 && name.front() == '.'
        && name.compare (name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

//==============================================================================
std::unique_ptr<AssetTransfer::Job> AssetTransfer::prepareJob (const juce::String& url, const juce::File& target)
{
    if (url.trim().isEmpty() || target == juce::File())
        return nullptr;

    auto job = std::make_unique<Job>();
    job->url = addressFor (url);
    job->targetName = target.getFileName().toStdString();
    job->partName = partFileNameFor (job->targetName);

    // The folder is opened once, refusing a link, and every later step works
    // relative to it.
    job->folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    if (job->folder < 0)
        return nullptr;

    struct stat info;

    if (::fstatat (job->folder, job->targetName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode))
        return nullptr;

    // Whatever holds the part file's name (a crash's leftover, or a link
    // put there) is removed, never written through.
    ::unlinkat (job->folder, job->partName.c_str(), 0);
    job->part = ::openat (job->folder, job->partName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);

    if (job->part < 0)
        return nullptr;

    job->unfinished.emplace (job->folder, job->partName.c_str());
    return job;
}

void AssetTransfer::discardPartFile (Job& job)
{
    if (job.part >= 0)
    {
        ::close (job.part);
        job.part = -1;
    }

    if (job.folder >= 0)
        ::unlinkat (job.folder, job.partName.c_str(), 0);

    job.unfinished.reset();
}

void AssetTransfer::ensureWorker()
{
    if (curl == nullptr)
        curl = std::make_unique<Curl>();

    if (! worker.joinable() && curl->isValid())
        worker = std::thread ([this] { run(); });
}

bool AssetTransfer::start (const juce::String& url, const juce::File& target, ProgressCallback progress, FinishedCallback finished)
{
    {
        // The step that starts the next file is posted by the previous
        // file's finished callback, which the worker may still be returning
        // from.
        std::unique_lock<std::mutex> lock (jobLock);
        jobChanged.wait (lock, [this] { return phase != Phase::finishing; });

        if (phase != Phase::idle)
            return false;
    }

    auto job = prepareJob (url, target);

    if (job == nullptr)
        return false;

    job->progress = std::move (progress);
    job->finished = std::move (finished);

    {
        const std::lock_guard<std::mutex> lock (jobLock);

        if (phase == Phase::idle)
            ensureWorker();

        if (phase == Phase::idle && worker.joinable())
        {
            waitingJob = std::move (job);
            phase = Phase::waiting;
        }
    }

    if (job != nullptr)
    {
        discardPartFile (*job);
        return false;
    }

    jobChanged.notify_all();
    return true;
}

bool AssetTransfer::cancel()
{
    std::unique_lock<std::mutex> lock (jobLock);

    switch (phase)
    {
        case Phase::idle:
            return false;

        case Phase::waiting:
        {
            auto abandoned = std::move (waitingJob);
            phase = Phase::idle;
            lock.unlock();
            jobChanged.notify_all();
            discardPartFile (*abandoned);
            return true;
        }

        case Phase::running:
            // The worker looks at the request under this lock once its
            // transfer has ended, so it abandons the transfer whatever
            // state the transfer reached.
            cancelRequested = true;
            curl_multi_wakeup (curl->multi);
            jobChanged.wait (lock, [this] { return phase != Phase::running; });

            if (phase == Phase::idle)
                return true;

            break;

        case Phase::finishing:
            break;
    }

    jobChanged.wait (lock, [this] { return phase != Phase::finishing; });
    return false;
}

//==============================================================================
void AssetTransfer::run()
{
    for (;;)
    {
        std::unique_ptr<Job> job;

        {
            std::unique_lock<std::mutex> lock (jobLock);
            jobChanged.wait (lock, [this] { return quitting || phase == Phase::waiting; });

            if (phase != Phase::waiting)
                return;

            job = std::move (waitingJob);
            cancelRequested = false;
            phase = Phase::running;
        }

        job->cancelRequested = &cancelRequested;
        job->easy = curl->easy;
        job->largestFile = largestFileBytes;
        job->freeSpaceMargin = freeSpaceMarginBytes;

        if (job->progress)
            job->progress();

        auto outcome = perform (*job);

        // A file that cannot be closed cleanly may not hold what was written.
        if (::close (job->part) != 0)
            outcome.complete = false;

        job->part = -1;

        {
            const std::lock_guard<std::mutex> lock (jobLock);

            if (cancelRequested)
            {
                discardPartFile (*job);
                job.reset();
                cancelRequested = false;
                phase = Phase::idle;
            }
            else
            {
                phase = Phase::finishing;
            }
        }

        if (job == nullptr)
        {
            jobChanged.notify_all();
            continue;
        }

        Result result;
        result.status = static_cast<int> (outcome.status);
        result.limit = outcome.limit;
        result.stored = outcome.complete && outcome.status == 200
                     && ::renameat (job->folder, job->partName.c_str(), job->folder, job->targetName.c_str()) == 0;

        if (! result.stored)
            discardPartFile (*job);

        const auto finished = std::move (job->finished);
        job.reset();

        if (finished)
            finished (result);

        {
            const std::lock_guard<std::mutex> lock (jobLock);
            phase = Phase::idle;
        }

        jobChanged.notify_all();
    }
}

AssetTransfer::Outcome AssetTransfer::perform (Job& job)
{
    auto* easy = curl->easy;
    auto* multi = curl->multi;
    const std::chrono::milliseconds timeout (timeoutMs.load());

    curl_easy_reset (easy);
    curl_easy_setopt (easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (timeout.count()));
    curl_easy_setopt (easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (job.largestFile));
    curl_easy_setopt (easy, CURLOPT_BUFFERSIZE, receiveBlockBytes);
    curl_easy_setopt (easy, CURLOPT_USERAGENT, "Velmora/" JUCE_APPLICATION_VERSION_STRING);
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &job);
    curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt (easy, CURLOPT_HEADERDATA, &job);

    Outcome outcome;
    job.lastActivity = Clock::now();

    if (curl_multi_add_handle (multi, easy) != CURLM_OK)
        return outcome;

    auto code = CURLE_OK;
    bool done = false;

    while (! done)
    {
        int running = 0;

        if (curl_multi_perform (multi, &running) != CURLM_OK)
            break;

        int left = 0;

        while (auto* message = curl_multi_info_read (multi, &left))
        {
            if (message->msg == CURLMSG_DONE)
            {
                code = message->data.result;
                done = true;
            }
        }

        if (done || cancelRequested)
            break;

        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - job.lastActivity);

        if (quiet >= timeout)
            break;

        const auto wait = std::min (timeout - quiet, longestPoll);
        curl_multi_poll (multi, nullptr, 0, static_cast<int> (wait.count()) + 1, nullptr);
    }

    curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &outcome.status);
    curl_multi_remove_handle (multi, easy);

    // A stated length beyond the largest file ends the transfer before its
    // body (libcurl's own check).
    outcome.limit = code == CURLE_FILESIZE_EXCEEDED ? Limit::size : job.limit;
    outcome.complete = done && code == CURLE_OK && ! job.writeFailed && outcome.limit == Limit::none;
    return outcome;
}

size_t AssetTransfer::receiveBody (char* data, size_t size, size_t count, void* user)
{
    auto& job = *static_cast<Job*> (user);
    const auto bytes = size * count;

    // Returning less than was handed over ends the transfer at once.
    if (job.cancelRequested->load())
        return 0;

    job.lastActivity = Clock::now();

    if (! job.allows (bytes))
        return 0;

    for (size_t written = 0; written < bytes;)
    {
        const auto result = ::write (job.part, data + written, bytes - written);

        if (result < 0)
        {
            if (errno == EINTR)
                continue;

            job.writeFailed = true;
            return 0;
        }

        written += static_cast<size_t> (result);
    }

    job.written += static_cast<juce::int64> (bytes);

    if (job.progress)
        job.progress();

    return bytes;
}

size_t AssetTransfer::receiveHeader (char*, size_t size, size_t count, void* user)
{
    static_cast<Job*> (user)->lastActivity = Clock::now();
    return size * count;
}
