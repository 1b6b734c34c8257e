#include "ui/popups/ExportPopUp.h"
#include "ui/popups/VolumePopUp.h"

#include "support/BareXServer.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

namespace
{
struct PopUpsDisplay : public ::testing::Test
{
    void SetUp() override
    {
        if (! prepareBareXServer())
            GTEST_SKIP() << "needs an X display";

        harness = std::make_unique<PopUpHarness>();
    }

    std::unique_ptr<PopUpHarness> harness;
};
} // namespace

TEST_F (PopUpsDisplay, ExportKeysReachThePopUpInItsBox)
{
    auto popUp = std::make_unique<ExportPopUp>();
    auto* exportPopUp = popUp.get();
    int audio = 0, closed = 0;
    exportPopUp->onExportAudio = [&] { ++audio; };
    exportPopUp->onClose = [&] { ++closed; };

    ASSERT_NE (harness->open (std::move (popUp), 104), nullptr);
    EXPECT_TRUE (exportPopUp->hasKeyboardFocus (false));
    EXPECT_TRUE (harness->pressKey (juce::KeyPress ('a')));
    EXPECT_EQ (audio, 1);
    EXPECT_TRUE (harness->pressKey (juce::KeyPress ('e', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (PopUpHarness::waitUntil ([&] { return closed == 1; }));
    EXPECT_EQ (PopUpHarness::countOpenBoxes(), 0);
}
