// What the user keeps when the disk refuses: a project save, a WAV export and
// an MP4 export onto a read-only and onto a full file system, for root too
// (each case runs in a private mount namespace where the target is a tmpfs).
// The write fails and says so; the file that was there before is intact; no
// temporary is left beside it or in the temporary folder; a project that
// could not be saved is still marked as changed.

#include "model/audio/AudioKernel.h"
#include "model/project/ProjectData.h"
#include "model/project/ProjectDataController.h"
#include "platform/files/UserFolders.h"
#include "services/files/AppSettings.h"
#include "services/files/ProjectFile.h"
#include "services/media/VideoExportTask.h"

#include "support/AssetTestSupport.h"
#include "support/CatalogueAssets.h"
#include "support/MediaFixtures.h"
#include "support/DiskFaultCases.h"
#include "support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using diskfaults::earlierContent;
using diskfaults::namesIn;
using diskfaults::Write;

struct DiskFaults : public ::testing::TestWithParam<diskfaults::Case>
{
};
} // namespace

TEST_P (DiskFaults, TheWriteFailsAndNothingIsLost)
{
    VELMORA_RUN_IN_PRIVATE_MOUNTS();

    const auto& fault = GetParam();
    const auto scratch = testmedia::makeScratchFolder();
    const auto disk = scratch.getChildFile ("disk");
    const auto target = disk.getChildFile (diskfaults::targetName ("beach - Pop", fault.write));

    // The music, the project and the video live off the faulty disk.
    const auto video = scratch.getChildFile ("beach.mp4");
    testmedia::MediaSpec spec;
    spec.audioCodec = "aac";
    spec.seconds = 2.0;
    ASSERT_TRUE (testmedia::makeMedia (video, spec));

    CatalogueAssets catalogue;
    ProjectData project;
    AudioKernel kernel;
    kernel.generateSong (&catalogue.assets, 2.0, project, 0);
    ASSERT_GT (kernel.getMusicLength(), 0u);

    ProjectDataController controller (&catalogue.assets);
    controller.setVideoUrl (juce::URL (video));
    controller.addAction (HistoryActionType::NewProject);
    controller.addAction (HistoryActionType::Reshuffle);
    controller.setDirty (true);
    AppSettings settings ("Velmora");

    // The disk: the earlier file on it, then made read-only or filled up.
    ASSERT_TRUE (diskfaults::prepare (disk, target, fault.disk));

    const auto filesBefore = namesIn (disk);

    switch (fault.write)
    {
        case Write::projectSave:
        {
            EXPECT_FALSE (saveProject (juce::URL (target), controller, settings));
            EXPECT_TRUE (controller.isDirty()) << "a project that was not saved shows as saved";
            EXPECT_TRUE (settings.getRecentProjects().isEmpty());
            break;
        }

        case Write::wavExport:
        {
            EXPECT_FALSE (kernel.writeMusicWav (target));
            break;
        }

        case Write::mp4Export:
        {
            VideoExportTask task (kernel);
            std::optional<VideoExportTask::Outcome> outcome;
            task.onFinished = [&outcome] (const VideoExportTask::Outcome& o)
            { outcome = o; };
            std::atomic<double> progress{ 0.0 };
            ASSERT_TRUE (task.start ({ video, target, 1, 2 }, &progress));
            ASSERT_TRUE (pumpUntil ([&outcome]
                                    { return outcome.has_value(); },
                                    60000));
            EXPECT_FALSE (outcome->success);
            EXPECT_NE (outcome->message, "");
            EXPECT_TRUE (platform::privateTemporaryFolder().findChildFiles (juce::File::findFiles, false, "temp_*.wav").isEmpty())
                << "the temporary music file was left behind";
            break;
        }
    }

    EXPECT_EQ (target.loadFileAsString(), earlierContent);
    EXPECT_EQ (namesIn (disk), filesBefore) << "a temporary was left on the disk";
}

INSTANTIATE_TEST_SUITE_P (Disk, DiskFaults, ::testing::ValuesIn (diskfaults::cases),
                          [] (const ::testing::TestParamInfo<diskfaults::Case>& testInfo)
                          { return std::string (testInfo.param.name); });
