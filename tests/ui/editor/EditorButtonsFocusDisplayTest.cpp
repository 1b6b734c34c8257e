// The editor's buttons leave the keyboard focus with the page: after a click
// on one, the page's keys still reach the page, and Return does not press
// that button again.

#include "ui/editor/MediaSelector.h"
#include "ui/editor/VideoPlaceholder.h"

#include "model/project/ProjectDataController.h"

#include "support/AppLook.h"
#include "support/BareXServer.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

namespace
{
/** Stands for the editor page: it takes the focus and records its keys. */
struct FocusPage final : public juce::Component
{
    FocusPage() { setWantsKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    juce::StringArray keys;
};

struct CountingMediaDelegate final : public MediaSelectorDelegate
{
    void importVideoClicked() override { ++imports; }
    void changeVevirAzidavavClicked() override { ++changes; }
    int imports = 0, changes = 0;
};
} // namespace

TEST (EditorButtonsFocusDisplay, AClickLeavesTheFocusWithThePage)
{
    if (! prepareBareXServer())
        GTEST_SKIP() << "no display";

    const ScopedAppLook appLook;
    PopUpHarness harness;
    FocusPage page;
    page.setBounds (harness.window.getLocalBounds());
    harness.window.addAndMakeVisible (page);

    ProjectDataController model (nullptr);
    CountingMediaDelegate mediaDelegate;
    MediaSelector mediaSelector (&mediaDelegate, &model);
    mediaSelector.setBounds (16, 16, 324, 128);
    VideoPlaceholder placeholder;
    placeholder.setBounds (356, 16, 420, 300);
    int browses = 0;
    placeholder.browseButton.onClick = [&browses]
    { ++browses; };
    page.addAndMakeVisible (mediaSelector);
    page.addAndMakeVisible (placeholder);

    const struct
    {
        const char* name;
        juce::Button& button;
        std::function<int()> presses;
    } cases[] = {
        { "browse", placeholder.browseButton, [&]
          { return browses; } },
        { "video file", mediaSelector.videoFileButton, [&]
          { return mediaDelegate.imports; } },
        { "package", mediaSelector.vevirAzidavavButton, [&]
          { return mediaDelegate.changes; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        page.grabKeyboardFocus();
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return page.hasKeyboardFocus (false); }));

        const auto before = c.presses();
        harness.click (c.button);
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return c.presses() == before + 1; }));
        EXPECT_TRUE (page.hasKeyboardFocus (false));

        page.keys.clear();
        harness.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        harness.pressKey (juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '));
        PopUpHarness::pump (30);
        EXPECT_EQ (c.presses(), before + 1) << "Return and space do not press the button again";
        EXPECT_EQ (page.keys.size(), 2);
    }
}
