// A write past the user's file-size limit (a quota, `ulimit -f`) fails like a
// full disk and ends nothing but itself: the earlier file stays as it was, no
// temporary is left, and the program goes on. Each write runs in a child
// test process under a 1 MiB limit, since the kernel's default answer to such
// a write ends the whole process.

#include "platform/process/FileSizeSignal.h"

#include "model/audio/AudioKernel.h"
#include "model/project/ProjectData.h"
#include "model/project/ProjectDataController.h"
#include "platform/files/UserFolders.h"
#include "services/files/AppSettings.h"
#include "services/files/ProjectFile.h"
#include "services/media/VideoExportTask.h"

#include "support/AssetTestSupport.h"
#include "support/CatalogueAssets.h"
#include "support/ChildProcesses.h"
#include "support/DiskFaultCases.h"
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <optional>

namespace
{
using diskfaults::Write;

constexpr rlim_t fileSizeLimit = 1 << 20;

/** Makes a video whose copied picture alone is larger than the limit: noise
    barely compresses. */
bool makeLargeVideo (const juce::File& file)
{
    return testmedia::runFfmpeg ({ "-f", "lavfi", "-i", "nullsrc=s=320x240:r=25:d=3,geq=random(1)*255:128:128",
                                   "-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p", file.getFullPathName() })
        && file.getSize() > static_cast<juce::int64> (fileSizeLimit);
}

/** Does one write of the program under the limit, as the program's start
    has set the process up, and checks that it failed cleanly. */
void writePastTheLimit (Write write)
{
    const auto folder = testmedia::makeScratchFolder();
    const auto target = folder.getChildFile (diskfaults::targetName ("beach - Pop", write));

    // Music long enough for its 24-bit WAV to pass the limit; for the video
    // export the picture passes it while the temporary music stays below.
    const auto seconds = write == Write::wavExport ? 5.0 : 3.0;
    CatalogueAssets catalogue;
    ProjectData project;
    AudioKernel kernel;
    kernel.generateSong (&catalogue.assets, seconds, project, 0);
    ASSERT_GT (kernel.getMusicLength(), 0u);

    const auto video = folder.getChildFile ("beach.mp4");

    if (write == Write::mp4Export)
    {
        ASSERT_TRUE (makeLargeVideo (video));
    }

    // A project with snapshots enough to pass the limit.
    ProjectDataController controller (&catalogue.assets);
    controller.addAction (HistoryActionType::NewProject);

    if (write == Write::projectSave)
        for (int i = 0; i < 12; ++i)
            controller.takeSnapshot (juce::String::repeatedString ("take ", 20000) + juce::String (i), juce::Colours::green);

    controller.addAction (HistoryActionType::Reshuffle);
    controller.setDirty (true);
    AppSettings settings ("Velmora");

    ASSERT_TRUE (target.replaceWithText (diskfaults::earlierContent));
    const auto filesBefore = diskfaults::namesIn (folder);

    platform::ignoreFileSizeSignal();
    rlimit limit {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = fileSizeLimit;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);

    switch (write)
    {
        case Write::projectSave:
            EXPECT_FALSE (saveProject (juce::URL (target), controller, settings));
            EXPECT_TRUE (controller.isDirty());
            break;

        case Write::wavExport:
            EXPECT_FALSE (kernel.writeMusicWav (target));
            break;

        case Write::mp4Export:
        {
            VideoExportTask task (kernel);
            std::optional<VideoExportTask::Outcome> outcome;
            task.onFinished = [&outcome] (const VideoExportTask::Outcome& o) { outcome = o; };
            std::atomic<double> progress { 0.0 };
            ASSERT_TRUE (task.start ({ video, target, 1, 3 }, &progress));
            ASSERT_TRUE (pumpUntil ([&outcome] { return outcome.has_value(); }, 60000));
            EXPECT_FALSE (outcome->success);
            EXPECT_NE (outcome->message, "");
            EXPECT_GT (progress.load(), 0.0) << "the export failed before its output passed the limit";
            EXPECT_TRUE (platform::privateTemporaryFolder().findChildFiles (juce::File::findFiles, false, "temp_*.wav").isEmpty())
                << "the temporary music file was left behind";
            break;
        }
    }

    EXPECT_EQ (target.loadFileAsString(), diskfaults::earlierContent);
    EXPECT_EQ (diskfaults::namesIn (folder), filesBefore) << "a temporary was left beside the target";

    // The program goes on: writes below the limit still work.
    const auto small = folder.getChildFile ("small.txt");
    EXPECT_TRUE (small.replaceWithText ("still here"));
}

void expectTheChildPasses (const char* testName)
{
    SCOPED_TRACE (testName);
    const auto result = childprocesses::runTestInChild (testName);

    ASSERT_TRUE (result.status.has_value()) << "the child did not end\n" << result.output;
    EXPECT_NE (*result.status, -SIGXFSZ) << "the write past the limit ended the whole process";
    EXPECT_EQ (*result.status, 0) << result.output;
    EXPECT_NE (result.output.find ("[  PASSED  ] 1 test"), std::string::npos) << result.output;
}
} // namespace

TEST (FileSizeSignal, AWritePastTheLimitFailsLikeAFullDiskAndTheProgramGoesOn)
{
    for (const auto* name : { "FileSizeSignal.DISABLED_ProjectSavePastTheLimit",
                              "FileSizeSignal.DISABLED_WavExportPastTheLimit",
                              "FileSizeSignal.DISABLED_Mp4ExportPastTheLimit" })
        expectTheChildPasses (name);
}

// The child processes of the test above.
TEST (FileSizeSignal, DISABLED_ProjectSavePastTheLimit)
{
    writePastTheLimit (Write::projectSave);
}

TEST (FileSizeSignal, DISABLED_WavExportPastTheLimit)
{
    writePastTheLimit (Write::wavExport);
}

TEST (FileSizeSignal, DISABLED_Mp4ExportPastTheLimit)
{
    writePastTheLimit (Write::mp4Export);
}
