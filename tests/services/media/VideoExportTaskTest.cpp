/*
 * Drives VideoExportTask from start() to its callbacks: the song in the kernel becomes a temporary
 * WAV, which is merged with the picture of a generated clip. ExportBench holds what one task needs
 * and counts its callbacks, while the tests pump messages until the counts change. The tests cover
 * a complete export, jobs that end early, a second start during a run and destruction in the
 * middle of a merge. After nearly all of them no temporary WAV may remain.
 */
#include "services/media/VideoExportTask.h"

#include "model/audio/AudioKernel.h"
#include "model/project/ProjectData.h"
#include "platform/files/UserFolders.h"

#include "support/AssetTestSupport.h"
#include "support/CatalogueAssets.h"
#include "support/MediaFixtures.h"
#include "support/MediaProbe.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>

namespace
{
/** A kernel with a music song of the given length from the test catalogue,
    and a recording export task on it. */
struct ExportBench
{
    // With a length of 0 no song is generated, which gives the "no music" case its kernel. The
    // callbacks are set before any test can call start().
    explicit ExportBench (double musicSeconds)
    {
        if (musicSeconds > 0.0)
            kernel.generateSong (&catalogue.assets, musicSeconds, project, 0);

        task = std::make_unique<VideoExportTask> (kernel);
        task->onMergeStarted = [this]
        { ++mergesStarted; };
        task->onFinished = [this] (const VideoExportTask::Outcome& outcome)
        {
            ++finishes;
            last = outcome;
        };
    }

    // The count is the total since the bench was made, not the number of further finishes. Returns
    // false if it is not reached within the time limit.
    bool waitForFinish (int count = 1)
    {
        return pumpUntil ([&]
                          { return finishes >= count; },
                          60000);
    }

    // Members are destroyed in reverse order, so the task goes before the kernel it was built on
    // and the progress value it is given a pointer to.
    CatalogueAssets catalogue;
    ProjectData project;
    AudioKernel kernel;
    std::atomic<double> progress{ 0.0 };
    std::unique_ptr<VideoExportTask> task;
    int mergesStarted = 0;
    int finishes = 0;
    // Empty until the first finish, then overwritten by each later one.
    std::optional<VideoExportTask::Outcome> last;
};

/** The temporary WAVs of exports left in the private temporary folder. */
juce::Array<juce::File> temporaryWavs()
{
    // This folder is not the test's own scratch folder, so a WAV left by an earlier export would
    // show up here too.
    return platform::privateTemporaryFolder().findChildFiles (juce::File::findFiles, false, "temp_*.wav");
}

// The clip has a sound track of its own, so the tests can see that the export does not carry it
// over.
testmedia::MediaSpec clipSpec (double seconds)
{
    testmedia::MediaSpec spec;
    spec.audioCodec = "aac";
    spec.seconds = seconds;
    return spec;
}
} // namespace

TEST (VideoExportTask, MergesThePictureWithTheMusicAndCleansUp)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto source = folder.getChildFile ("clip.mp4");
    ASSERT_TRUE (testmedia::makeMedia (source, clipSpec (5.0)));

    ExportBench bench (5.0);
    // Without music the export would end with audioFailed and never reach the merge.
    ASSERT_GT (bench.kernel.getMusicLength(), 0u);

    VideoExportTask::Job job{ source, folder.getChildFile ("clip - Pop.mp4"), 7, 5 };
    ASSERT_TRUE (bench.task->start (job, &bench.progress));
    // No messages have been pumped yet, so the task has to count as running from the moment
    // start() returns.
    EXPECT_TRUE (bench.task->isRunning());
    ASSERT_TRUE (bench.waitForFinish());

    ASSERT_TRUE (bench.last.has_value());
    EXPECT_TRUE (bench.last->success) << bench.last->message;
    EXPECT_EQ (bench.last->message, "");
    // The outcome hands back the job it belongs to, here with package 7 and 5 seconds.
    EXPECT_EQ (bench.last->job.packageId, 7);
    EXPECT_EQ (bench.last->job.durationSeconds, 5);
    EXPECT_EQ (bench.mergesStarted, 1);
    EXPECT_FALSE (bench.task->isRunning());
    EXPECT_EQ (bench.progress.load(), 1.0);
    EXPECT_TRUE (temporaryWavs().isEmpty());

    const auto input = testmedia::probeMedia (source);
    const auto output = testmedia::probeMedia (job.destination);
    ASSERT_TRUE (output.opened);
    // Two streams, not three: the clip's own sound is replaced by the music.
    ASSERT_EQ (output.streams.size(), 2u);
    EXPECT_EQ (output.streams[0].type, "video");
    EXPECT_EQ (output.streams[0].packets, input.streams[0].packets);
    EXPECT_EQ (output.streams[1].type, "audio");
    EXPECT_EQ (output.streams[1].codecName, "aac");
    EXPECT_EQ (output.streams[1].channels, 2);
    // The tolerance leaves room for a padded last AAC frame, which is 1024 samples or about 0.023
    // s at 44100 Hz.
    EXPECT_NEAR (output.streams[1].decodedSeconds(), 5.0, 0.1);

    // A second export after the first has finished runs like the first.
    job.destination = folder.getChildFile ("again.mp4");
    ASSERT_TRUE (bench.task->start (job, &bench.progress));
    // The first export has already brought the count to 1, so waiting for 1 would return at once.
    ASSERT_TRUE (bench.waitForFinish (2));
    EXPECT_TRUE (bench.last->success) << bench.last->message;
    EXPECT_TRUE (temporaryWavs().isEmpty());
}

TEST (VideoExportTask, FailedStepsEndTheExportWithTheirMessageAndLeaveTheSource)
{
    const auto folder = testmedia::makeScratchFolder();
    // The clip sits in a subfolder so that a link to that folder can give it a second path.
    const auto source = folder.getChildFile ("videos/clip.mp4");
    ASSERT_TRUE (source.getParentDirectory().createDirectory());
    ASSERT_TRUE (testmedia::makeMedia (source, clipSpec (1.0)));
    juce::MemoryBlock original;
    ASSERT_TRUE (source.loadFileAsData (original));

    const auto linked = folder.getChildFile ("linked");
    // linked/clip.mp4 now names the same file as videos/clip.mp4, though the two path strings
    // differ.
    ASSERT_EQ (::symlink (source.getParentDirectory().getFullPathName().toRawUTF8(), linked.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        double musicSeconds;
        juce::File source, destination;
        juce::String message;
        bool refused; ///< nothing was attempted: the message says all
    };

    const Case cases[] = {
        { "a destination without a name", 1.0, source, juce::File(), VideoExportTask::invalidDestination, true },
        { "no music", 0.0, source, folder.getChildFile ("out.mp4"), VideoExportTask::audioFailed, false },
        { "a moved source", 1.0, folder.getChildFile ("moved.mp4"), folder.getChildFile ("out.mp4"), VideoExportTask::sourceMissing, true },
        { "a folder as source", 1.0, folder, folder.getChildFile ("out.mp4"), VideoExportTask::sourceMissing, true },
        { "the source itself", 1.0, source, source, VideoExportTask::sourceIsDestination, true },
        { "the source through a linked folder", 1.0, source, linked.getChildFile ("clip.mp4"), VideoExportTask::sourceIsDestination, true },
        { "the source with ..", 1.0, source, juce::File (folder.getFullPathName() + "/videos/../videos/clip.mp4"), VideoExportTask::sourceIsDestination, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ExportBench bench (c.musicSeconds);
        // start() accepts these jobs too. Their refusal arrives through onFinished, with refused
        // set, and not as a false return value.
        ASSERT_TRUE (bench.task->start ({ c.source, c.destination, 3, 1 }, &bench.progress));
        ASSERT_TRUE (bench.waitForFinish());

        EXPECT_FALSE (bench.last->success);
        EXPECT_EQ (bench.last->message, c.message);
        // The case without music is the one that is not a refusal: the sound was attempted and
        // failed.
        EXPECT_EQ (bench.last->refused, c.refused);
        EXPECT_EQ (bench.mergesStarted, 0);
        EXPECT_FALSE (folder.getChildFile ("out.mp4").exists());
        EXPECT_TRUE (temporaryWavs().isEmpty());

        juce::MemoryBlock now;
        ASSERT_TRUE (source.loadFileAsData (now));
        // Comparing the bytes shows that the source was not opened for writing, even where it was
        // also the destination.
        EXPECT_TRUE (now == original);
    }
}

TEST (VideoExportTask, ASecondExportIsRefusedWhileOneRuns)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto source = folder.getChildFile ("clip.mp4");
    ASSERT_TRUE (testmedia::makeMedia (source, clipSpec (2.0)));

    ExportBench bench (2.0);
    ASSERT_TRUE (bench.task->start ({ source, folder.getChildFile ("one.mp4"), 1, 2 }, &bench.progress));
    // Here start() does return false, since a task runs one job at a time.
    EXPECT_FALSE (bench.task->start ({ source, folder.getChildFile ("two.mp4"), 1, 2 }, &bench.progress));
    ASSERT_TRUE (bench.waitForFinish());

    // Gives a finish from the refused job time to arrive, so that the count of 1 means something.
    pumpMessages (100);
    EXPECT_EQ (bench.finishes, 1);
    EXPECT_TRUE (folder.getChildFile ("one.mp4").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("two.mp4").exists());
}

TEST (VideoExportTask, DestroyingTheTaskDuringTheMergeStopsItCleanly)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto source = folder.getChildFile ("long.mp4");
    // A long clip and song make it likely that the merge is still running when the task is
    // destroyed.
    ASSERT_TRUE (testmedia::makeMedia (source, clipSpec (60.0)));
    const auto destination = folder.getChildFile ("long - Pop.mp4");

    ExportBench bench (60.0);
    ASSERT_TRUE (bench.task->start ({ source, destination, 1, 60 }, &bench.progress));
    // Waiting for onMergeStarted puts the destruction after the sound has been written and not
    // during that step.
    ASSERT_TRUE (pumpUntil ([&]
                            { return bench.mergesStarted > 0; },
                            60000));

    bench.task.reset();
    // The bench outlives the task, so a callback still queued after the reset would be counted
    // here.
    pumpMessages (200);

    EXPECT_EQ (bench.finishes, 0);
    EXPECT_TRUE (temporaryWavs().isEmpty());

    // The merge either ended before the stop or left nothing half-written.
    if (destination.exists())
    {
        // The scratch folder started out empty, so a file at the destination has to come from a
        // merge that reached its end.
        EXPECT_EQ (bench.progress.load(), 1.0);
    }

    // The pattern matches names that begin with a dot, so a hidden partial file would be found as
    // well.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, ".*").isEmpty());
}
