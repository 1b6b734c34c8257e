// The disk refusing a write the user asks for through the window: a project
// saved, the music and the video exported onto a read-only and onto a full
// file system (a tmpfs in a private mount namespace, so that it holds for
// root too). The user is told in a box; the file that was there is intact
// and nothing is left beside it; a project that was not saved stays marked
// as changed and keeps its file; the window goes on working.

#include "EndToEnd.h"

#include "platform/files/UserFolders.h"

#include "support/BareXServer.h"
#include "support/Gallery.h"
#include "support/MessageBoxes.h"
#include "support/DiskFaultCases.h"
#include "support/PrivateMounts.h"

#include <gtest/gtest.h>

namespace
{
using diskfaults::earlierContent;
using diskfaults::namesIn;
using diskfaults::Write;

/** The open box with that title and message, waiting for it. */
juce::AlertWindow* waitForBox (const juce::String& title, const juce::String& message, int timeoutMs)
{
    juce::AlertWindow* found = nullptr;
    shelltest::pumpUntil ([&]
                          {
        for (auto* box : messageboxes::openBoxes())
            if (box->getName() == title && (message.isEmpty() || messageboxes::message (*box) == message))
                found = box;

        return found != nullptr; },
                          timeoutMs);
    return found;
}

struct EndToEndDiskFaultsDisplay : public ::testing::TestWithParam<diskfaults::Case>
{
};
} // namespace

TEST_P (EndToEndDiskFaultsDisplay, TheUserIsToldAndTheEarlierFileIsIntact)
{
    VELMORA_RUN_IN_PRIVATE_MOUNTS();

    if (! prepareBareXServer())
        GTEST_SKIP() << "needs an X display";

    const auto& fault = GetParam();
    e2e::Setup setup;
    setup.withAudio = false;
    e2e::World world (setup);
    ASSERT_TRUE (world.signInToEditor());

    // The clip lives off the faulty disk.
    const auto clip = world.makeClip ("beach.mp4", 4.0);
    ASSERT_TRUE (world.importClip (clip));
    auto& main = world.main();
    auto& page = main.getPlayerPage();
    auto& project = main.getProjectDataController();
    ASSERT_TRUE (world.press (juce::KeyPress (juce::KeyPress::upKey)));
    ASSERT_TRUE (project.isDirty());

    const auto disk = world.folder.getChildFile ("disk");
    const auto target = disk.getChildFile (diskfaults::targetName ("beach", fault.write));
    ASSERT_TRUE (diskfaults::prepare (disk, target, fault.disk));

    const auto filesBefore = namesIn (disk);
    juce::AlertWindow* box = nullptr;

    switch (fault.write)
    {
        case Write::projectSave:
        {
            ASSERT_TRUE (world.press (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 0)));
            ASSERT_TRUE (world.waitForDialog (fileChooserKinds::saveFile));
            world.answerDialog (fileChooserKinds::saveFile, target);
            box = waitForBox ("Couldn't save the file!", {}, 60000);
            ASSERT_NE (box, nullptr) << messageboxes::openTitles().joinIntoString (", ");
            EXPECT_TRUE (messageboxes::message (*box).contains (target.getFullPathName())) << messageboxes::message (*box);
            EXPECT_TRUE (project.isDirty()) << "a project that was not saved shows as saved";
            EXPECT_TRUE (main.getCurrentProjectUrl().isEmpty()) << "the project took a file it was never written to";
            break;
        }

        case Write::wavExport:
        {
            ASSERT_TRUE (world.chooseMenuItem ("Export", "Export Audio"));
            ASSERT_TRUE (world.waitForDialog (fileChooserKinds::exportAudio));
            world.answerDialog (fileChooserKinds::exportAudio, target);
            box = waitForBox ({}, "Audio file export failed: \"" + target.getFileName() + "\" could not be written. The file that was already there is untouched.", 60000);
            ASSERT_NE (box, nullptr) << messageboxes::openTitles().joinIntoString (", ");
            break;
        }

        case Write::mp4Export:
        {
            ASSERT_TRUE (world.chooseMenuItem ("Export", "Export Video"));
            ASSERT_TRUE (world.waitForDialog (fileChooserKinds::exportVideo));
            world.answerDialog (fileChooserKinds::exportVideo, target);
            box = waitForBox ("Export failure", {}, 60000);
            ASSERT_NE (box, nullptr) << messageboxes::openTitles().joinIntoString (", ");
            // What failed and what is left, then the cause in FFmpeg's words.
            const auto lead = "Video file export failed: \"" + target.getFileName() + "\" could not be written. The file that was already there is untouched.\n\n";
            EXPECT_TRUE (messageboxes::message (*box).startsWith (lead)) << messageboxes::message (*box);
            EXPECT_GT (messageboxes::message (*box).length(), lead.length());
            EXPECT_FALSE (page.isExportingVideo());
            EXPECT_TRUE (platform::privateTemporaryFolder().findChildFiles (juce::File::findFiles, false, "temp_*.wav").isEmpty())
                << "the temporary music file was left behind";
            break;
        }
    }

    gallery::save ("EndToEnd-Box-" + juce::String (fault.name), messageboxes::snapshotWithBoxes (main));
    EXPECT_TRUE (messageboxes::press (*box, "OK"));

    EXPECT_EQ (target.loadFileAsString(), earlierContent) << "the earlier file was lost";
    EXPECT_EQ (namesIn (disk), filesBefore) << "a temporary was left on the disk";

    // The editor goes on: the next edit works and is recorded.
    ASSERT_TRUE (world.press (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (world.lastEntry(), HistoryActionType::ChangeSectionType);
    EXPECT_TRUE (page.hasVideo());
}

INSTANTIATE_TEST_SUITE_P (Disk, EndToEndDiskFaultsDisplay, ::testing::ValuesIn (diskfaults::cases),
                          [] (const ::testing::TestParamInfo<diskfaults::Case>& test)
                          { return std::string (test.param.name); });
