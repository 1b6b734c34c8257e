/*
 * Runs AssetTransfer against a scripted local HTTP service and checks what each transfer leaves on
 * disk and reports back. The fixture writes a file, serves it and gives the transfer a separate
 * folder to store into; a test may queue a scripted answer, starts the transfer, then blocks until
 * the worker's callback hands over a result. Results cross from the worker to the test thread
 * through TransferReports, whose mutex guards them. The recurring check is that the target holds
 * either its earlier content or the complete served file, with no part file beside it.
 */
#include "services/assets/AssetTransfer.h"

#include "support/LocalService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/statvfs.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

/** Milliseconds since start. */
long long millisecondsSince (Clock::time_point start)
{
    // Whole milliseconds, rounded down: 3499.9 ms counts as 3499. The steady clock keeps a change
    // of the system time out of the limits checked below.
    return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
}

/** A local service with one file to fetch (a few hundred kilobytes, so that
    it arrives in many blocks), and a folder of the sandbox to fetch it into. */
struct AssetTransferTest : public ::testing::Test
{
    // The served file has to exist before the service is given its folder, so this relies on
    // served being declared ahead of service.
    AssetTransferTest()
        : served (makeServedFolder()),
          service (serving (served))
    {
        EXPECT_TRUE (folder.createDirectory());
    }

    // Static because it runs while the first member is being initialised, when the rest of the
    // fixture does not exist yet. It returns a value, so it uses EXPECT; the ASSERT macros compile
    // only in functions returning void.
    static juce::File makeServedFolder()
    {
        const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("served");
        const auto file = root.getChildFile ("files/tone.bin");
        EXPECT_TRUE (file.getParentDirectory().createDirectory());

        juce::MemoryBlock bytes (300000);
        // A fixed seed gives the same bytes on each run, and random content makes a missing or
        // misplaced block show up in the comparison.
        juce::Random random (7);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return root;
    }

    static LocalService::Options serving (const juce::File& root)
    {
        LocalService::Options options;
        options.catalogueFolder = root;
        return options;
    }

    juce::String url() const { return service.getBaseUrl() + "files/tone.bin"; }

    juce::File servedFile() const { return served.getChildFile ("files/tone.bin"); }

    // Takes the answer by value, so the path can be added to a copy while the case tables stay
    // const.
    void script (nlohmann::json answer)
    {
        answer["path"] = "files/tone.bin";
        service.script (answer);
    }

    /** The names in folder, sorted. */
    juce::StringArray namesIn (const juce::File& dir) const
    {
        juce::StringArray names;

        // Hidden entries are listed too, since the flag to skip them is not set. That matters
        // because the part file's name begins with a dot. Subfolders are named but not entered.
        for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    // A file that cannot be read compares as different; without the two load checks, two failed
    // loads would leave two empty blocks that are equal.
    bool sameAsServed (const juce::File& file) const
    {
        juce::MemoryBlock a, b;
        return file.loadFileAsData (a) && servedFile().loadFileAsData (b) && a == b;
    }

    // The order of these members is the order of their initialisation: service needs served, and
    // target is derived from folder.
    juce::File served;
    LocalService service;
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("store");
    juce::File target = folder.getChildFile ("tone.bin");
};

/** What the callbacks of one transfer reported, from the worker. */
struct TransferReports
{
    // The callbacks hold a bare pointer to this object, so it has to outlive the transfer's use of
    // them.
    AssetTransfer::ProgressCallback progress()
    {
        return [this] { ++progressCalls; };
    }

    AssetTransfer::FinishedCallback finished()
    {
        return [this] (AssetTransfer::Result r)
        {
            // The lock is held through notify_all, so a waiting test cannot return and destroy the
            // condition variable while it is still being notified.
            const std::lock_guard<std::mutex> lock (mutex);
            ++finishedCalls;
            result = r;
            changed.notify_all();
        };
    }

    /** The result, once finished has been called (or nothing after timeoutMs). */
    std::optional<AssetTransfer::Result> waitForResult (int timeoutMs = 60000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate covers a transfer that finished before the wait began, as well as wake-ups
        // without a cause.
        changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this] { return finishedCalls > 0; });
        return finishedCalls > 0 ? std::optional<AssetTransfer::Result> (result) : std::nullopt;
    }

    int getFinishedCalls()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return finishedCalls;
    }

    // Atomic because the worker counts here without taking the mutex.
    std::atomic<int> progressCalls { 0 };

private:
    std::mutex mutex;
    std::condition_variable changed;
    int finishedCalls = 0;
    AssetTransfer::Result result;
};
} // namespace

// Status and stored are checked separately because a 200 alone proves nothing: an answer cut off
// after 1000 bytes still has status 200 but must not be stored. Status 0 stands for a transfer
// that never received a status.
TEST_F (AssetTransferTest, OnlyACompleteAnswerOfStatus200TakesTheTargetsPlace)
{
    const struct
    {
        const char* name;
        nlohmann::json script; // null: the file as it is served
        bool fileAddress;      // ask for a file:// address instead
        int status;
        bool stored;
    } cases[] = {
        { "complete", nullptr, false, 200, true },
        { "error status", { { "status", 404 } }, false, 404, false },
        { "broken off under status 200", { { "partial", 1000 } }, false, 200, false },
        { "dropped unanswered", { { "close", true } }, false, 0, false },
        { "silent before its headers", { { "delay", 4 } }, false, 0, false },
        { "silent during its body", { { "partial", 1000 }, { "stall", 4 } }, false, 200, false },
        { "not an http address", nullptr, true, 0, false },
    };

    // One transfer serves the whole table, so each case also shows that the failure before it left
    // the worker usable.
    AssetTransfer transfer (1000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Written anew in each round, since a stored case replaces it. Known content lets a failed
        // transfer be told from one that emptied or removed the target.
        ASSERT_TRUE (target.replaceWithText ("earlier"));

        if (! c.script.is_null())
            script (c.script);

        TransferReports reports;
        const auto address = c.fileAddress ? juce::URL (servedFile()).toString (false) : url();
        const auto started = Clock::now();
        ASSERT_TRUE (transfer.start (address, target, reports.progress(), reports.finished()));

        const auto result = reports.waitForResult();
        ASSERT_TRUE (result.has_value());

        // A silent service is given up after the time-out, well before it
        // would have answered.
        EXPECT_LT (millisecondsSince (started), 3500);
        EXPECT_EQ (result->status, c.status);
        EXPECT_EQ (result->stored, c.stored);
        EXPECT_GE (reports.progressCalls.load(), 1);

        if (c.stored)
        {
            EXPECT_TRUE (sameAsServed (target));
        }
        else
        {
            EXPECT_EQ (target.loadFileAsString(), "earlier");
        }

        EXPECT_EQ (namesIn (folder), juce::StringArray ("tone.bin")) << "no part file is left";
        EXPECT_EQ (reports.getFinishedCalls(), 1);
    }
}

// Checks both when a transfer is stopped and how much had reached the disk by then. The status is
// 200 in each case, so the limits take effect after the answer has begun.
TEST_F (AssetTransferTest, AnAnswerPastTheLargestFileOrTheDisksMarginEndsWithNoPartFile)
{
    struct statvfs disk {};
    ASSERT_EQ (::statvfs (folder.getFullPathName().toRawUTF8(), &disk), 0);
    // Widened before multiplying, so that the byte count of a large disk does not overflow. The
    // figure is a snapshot; the margin case adds 1 GiB to it so that space freed meanwhile does
    // not change the outcome.
    const auto freeBytes = static_cast<juce::int64> (disk.f_bavail) * static_cast<juce::int64> (disk.f_frsize);
    const juce::int64 bound = 1 << 20;
    const auto fileSize = servedFile().getSize();

    const struct
    {
        const char* name;
        nlohmann::json script;
        juce::int64 largestFile, margin;
        bool stored;
        AssetTransfer::Limit limit;
        // Without a stated length the excess shows only while writing, so the part file may grow
        // to between 786432 and 1048576 bytes (1 MiB less 256 KiB, up to 1 MiB). With a stated
        // length that is too large, 0 and 0 demand that nothing is written.
        juce::int64 leastWritten, mostWritten; // the part file's largest size while it was written
    } cases[] = {
        { "zeros for ever, no length stated", { { "endless", true } }, bound, 0, false, AssetTransfer::Limit::size, bound - (256 << 10), bound },
        { "zeros for ever, a length beyond the bound stated", { { "endless", true }, { "length", 5000000000 } }, bound, 0, false,
          AssetTransfer::Limit::size, 0, 0 },
        { "a file one byte larger than the bound", nullptr, fileSize - 1, 0, false, AssetTransfer::Limit::size, 0, 0 },
        { "a file exactly as large as the bound", nullptr, fileSize, 0, true, AssetTransfer::Limit::none, fileSize, fileSize },
        { "a disk that would keep less than the margin free", nullptr, AssetTransfer::largestFile, freeBytes + (juce::int64 { 1 } << 30),
          false, AssetTransfer::Limit::freeSpace, 0, 0 },
    };

    AssetTransfer transfer (5000);
    const auto part = folder.getChildFile (".tone.bin.part");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (target.replaceWithText ("earlier"));

        if (! c.script.is_null())
            script (c.script);

        transfer.setLimits (c.largestFile, c.margin);

        // The worker reports after every block it has written.
        std::atomic<juce::int64> mostWritten { 0 };
        TransferReports reports;
        const auto progress = [&mostWritten, &part, counted = reports.progress()]
        {
            // A missing part file has size 0, so calls made before it exists or after it is gone
            // do not disturb the maximum.
            mostWritten = std::max (mostWritten.load(), part.getSize());
            counted();
        };

        ASSERT_TRUE (transfer.start (url(), target, progress, reports.finished()));
        const auto result = reports.waitForResult();
        ASSERT_TRUE (result.has_value());

        EXPECT_EQ (result->stored, c.stored);
        EXPECT_EQ (result->limit, c.limit);
        EXPECT_EQ (result->status, 200);
        EXPECT_GE (mostWritten.load(), c.leastWritten);
        EXPECT_LE (mostWritten.load(), c.mostWritten);
        EXPECT_EQ (c.stored ? sameAsServed (target) : target.loadFileAsString() == "earlier", true);
        EXPECT_EQ (namesIn (folder), juce::StringArray ("tone.bin")) << "no part file is left";
    }

    // The next file, within the limits, arrives as usual.
    transfer.setLimits (AssetTransfer::largestFile, AssetTransfer::freeSpaceMargin);
    TransferReports next;
    ASSERT_TRUE (transfer.start (url(), target, next.progress(), next.finished()));
    const auto result = next.waitForResult();
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->stored);
    EXPECT_TRUE (sameAsServed (target));
}

// Stopping has to be complete when cancel or the destructor returns: the folder is inspected
// straight afterwards, with no wait for the worker.
TEST_F (AssetTransferTest, CancelOrDestructionEndsATransferAtOnceAndLeavesNoPartFile)
{
    const struct
    {
        const char* name;
        nlohmann::json script;
        bool destroy; // destroy the transfer instead of cancelling it
    } cases[] = {
        { "waiting for its headers", { { "delay", 5 } }, false },
        { "stalled in its body", { { "partial", 1000 }, { "stall", 5 } }, false },
        { "destroyed while it waits", { { "delay", 5 } }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (target.replaceWithText ("earlier"));
        script (c.script);
        // Requests add up over the cases, so the wait is relative. The second case finds 2, from
        // the first case's cancelled transfer and its follow-up, and waits for the third.
        const auto requestsBefore = service.getRequests ("files/tone.bin").size();

        TransferReports reports;
        // The time-out of 30000 lies far beyond the 1000 ms allowed for stopping, so it cannot be
        // what ends the transfer. Declared after reports, the transfer is destroyed first if an
        // ASSERT leaves the loop early.
        auto transfer = std::make_unique<AssetTransfer> (30000);
        ASSERT_TRUE (transfer->start (url(), target, reports.progress(), reports.finished()));
        service.waitForRequests ("files/tone.bin", requestsBefore + 1);

        if (c.script.contains ("partial"))
        {
            const auto part = folder.getChildFile (".tone.bin.part");
            const auto until = Clock::now() + std::chrono::seconds (5);

            // Waits until the 1000 bytes are on disk; stopping earlier might find no part file
            // yet, and its absence afterwards would prove nothing.
            while (part.getSize() < 1000 && Clock::now() < until)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

            ASSERT_EQ (part.getSize(), 1000);
        }

        const auto stopped = Clock::now();

        if (c.destroy)
        {
            transfer.reset();
        }
        else
        {
            EXPECT_TRUE (transfer->cancel());
            EXPECT_FALSE (transfer->isBusy());
            EXPECT_FALSE (transfer->cancel()) << "nothing left to cancel";
        }

        EXPECT_LT (millisecondsSince (stopped), 1000) << "it never waits for the service";
        EXPECT_EQ (namesIn (folder), juce::StringArray ("tone.bin"));
        EXPECT_EQ (target.loadFileAsString(), "earlier");

        // Leaves time for a late callback to show itself: a cancelled or destroyed transfer must
        // not report a result.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        EXPECT_EQ (reports.getFinishedCalls(), 0);

        if (transfer != nullptr)
        {
            // The worker goes on with the next file.
            TransferReports next;
            ASSERT_TRUE (transfer->start (url(), target, next.progress(), next.finished()));
            const auto result = next.waitForResult();
            ASSERT_TRUE (result.has_value());
            EXPECT_TRUE (result->stored);
            EXPECT_TRUE (sameAsServed (target));
        }
    }
}

TEST_F (AssetTransferTest, WhatCannotBeStartedChangesNothing)
{
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    const auto linked = folder.getChildFile ("linked");
    ASSERT_TRUE (outside.createSymbolicLink (linked, true));
    ASSERT_TRUE (folder.getChildFile ("a folder").createDirectory());

    // The long name has 246 + 4 = 250 characters, which fits the usual limit of 255 for a file
    // name. Its part file adds a leading dot and ".part", making 256, one too many.
    const struct
    {
        const char* name;
        juce::String address;
        juce::File target;
    } cases[] = {
        { "no address", {}, target },
        { "a folder in the target's place", url(), folder.getChildFile ("a folder") },
        { "a missing folder", url(), folder.getChildFile ("missing/tone.bin") },
        { "a folder that is a link", url(), linked.getChildFile ("tone.bin") },
        { "a name too long for its part file", url(), folder.getChildFile (juce::String::repeatedString ("x", 246) + ".bin") },
        { "no target", url(), juce::File() },
    };

    AssetTransfer transfer (1000);
    // Taken after the link and the folder were made, so that both belong to the expected listing.
    const auto before = namesIn (folder);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransferReports reports;
        EXPECT_FALSE (transfer.start (c.address, c.target, reports.progress(), reports.finished()));
        EXPECT_FALSE (transfer.isBusy());
        EXPECT_EQ (namesIn (folder), before);
        EXPECT_EQ (namesIn (outside), juce::StringArray());
    }

    // One at a time: a second start while the first waits is refused, and
    // the first goes on.
    script ({ { "delay", 0.3 } });
    TransferReports first, second;
    ASSERT_TRUE (transfer.start (url(), target, first.progress(), first.finished()));
    EXPECT_FALSE (transfer.start (url(), folder.getChildFile ("other.bin"), second.progress(), second.finished()));

    const auto result = first.waitForResult();
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->stored);
    EXPECT_FALSE (folder.getChildFile ("other.bin").exists());
    EXPECT_EQ (second.getFinishedCalls(), 0);
    // The single request is the first transfer's, so none of the refused starts reached the
    // service.
    EXPECT_EQ (service.getRequests ("files/tone.bin").size(), 1u);
}

TEST_F (AssetTransferTest, NeverWritesThroughALink)
{
    // Links where the part file and the target go, to files outside.
    const auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory());
    // Each victim has its own text, so a failure tells which of the two links was written through.
    const auto victimOfPart = outside.getChildFile ("part victim");
    const auto victimOfTarget = outside.getChildFile ("target victim");
    ASSERT_TRUE (victimOfPart.replaceWithText ("keep me"));
    ASSERT_TRUE (victimOfTarget.replaceWithText ("keep me too"));
    ASSERT_TRUE (victimOfPart.createSymbolicLink (folder.getChildFile (".tone.bin.part"), true));
    ASSERT_TRUE (victimOfTarget.createSymbolicLink (target, true));

    AssetTransfer transfer (5000);
    TransferReports reports;
    ASSERT_TRUE (transfer.start (url(), target, reports.progress(), reports.finished()));
    const auto result = reports.waitForResult();
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->stored);

    EXPECT_EQ (victimOfPart.loadFileAsString(), "keep me");
    EXPECT_EQ (victimOfTarget.loadFileAsString(), "keep me too");
    // Needed beside the comparison below, which reads through links and would also pass if the
    // served bytes had landed in the victim.
    EXPECT_FALSE (target.isSymbolicLink()) << "the link itself was replaced";
    EXPECT_TRUE (sameAsServed (target));
    EXPECT_EQ (namesIn (folder), juce::StringArray ("tone.bin"));
}
