// The editor's buttons leave the keyboard focus with the page: after a click
// on one, the page's keys still reach the page, and Return does not press
// that button again.

#include "ui/editor/VideoPlayerComponent.h"

#include "model/audio/AudioKernel.h"
#include "model/project/ProjectDataController.h"

#include "support/AppLook.h"
#include "support/BareXServer.h"
#include "support/FakeVideoBackend.h"
#include "support/PopUpHarness.h"

#include <gtest/gtest.h>

namespace
{
/** Stands for the editor page: it takes the focus and records its keys. */
struct FocusPage final : public juce::Component
{
    FocusPage() { setWantsKeyboardFocus (true); }

    // Returning true marks the key as used, so it is not offered to the page's parents.
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key.getTextDescription());
        return true;
    }

    juce::StringArray keys;
};

/** Counts the requests of the video player by name. */
struct CountingPlayerDelegate final : public VideoPlayerComponentDelegate
{
    void importVideoRequested() override { requests.add ("import"); }
    void vevirAzidavavRequested() override { requests.add ("package"); }
    void exportRequested() override { requests.add ("export"); }
    void saveProjectRequested() override { requests.add ("save"); }
    void playbackStateChanged (bool, float) override {}
    void removeSectionRequested (SectionView*, bool) override {}
    void sectionsChanged (bool) override {}
    void sectionCountChanged (bool) override {}
    void stopPreview() override {}
    void sectionClicked (SectionView*) override {}
    void volumeButtonClicked (int, juce::Component*) override {}

    juce::StringArray requests;
};

int count (const juce::StringArray& list, const juce::String& item)
{
    int n = 0;
    for (const auto& entry : list)
        n += entry == item ? 1 : 0;
    return n;
}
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
    AudioKernel kernel;
    CountingPlayerDelegate delegate;
    auto backend = std::make_unique<FakeVideoBackend>();
    // Taken before the pointer is moved into the player: the backend then belongs to the player,
    // and its call list is still read through this reference.
    auto& video = *backend;
    VideoPlayerComponent player (&delegate, &model, &kernel, std::move (backend));
    player.setBounds (page.getLocalBounds());
    page.addAndMakeVisible (player);

    // The counts are running totals and some cases share one. Both browse and video file raise
    // "import", so after the first click the second case starts at 1 and expects 2.
    const struct
    {
        const char* name;
        // Held by reference, as the loop compares its address to tell which cases need a video.
        juce::Button& button;
        std::function<int()> presses;
    } cases[] = {
        { "browse", player.videoPlaceholder.browseButton, [&]
          { return count (delegate.requests, "import"); } },
        { "video file", player.mediaSelector.videoFileButton, [&]
          { return count (delegate.requests, "import"); } },
        { "package", player.mediaSelector.vevirAzidavavButton, [&]
          { return count (delegate.requests, "package"); } },
        { "save", player.saveProjectButton, [&]
          { return count (delegate.requests, "save"); } },
        { "export", player.exportButton, [&]
          { return count (delegate.requests, "export"); } },
        { "play/pause", player.playPauseButton, [&]
          { return count (video.calls, "play") + count (video.calls, "stop"); } },
        { "stop", player.stopButton, [&]
          { return count (video.calls, "position 0"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The browse button shows only without a video, play and stop act
        // only with one.
        const auto needsVideo = &c.button == &player.playPauseButton || &c.button == &player.stopButton;
        // Loaded before the count is taken, so backend calls made during the load belong to the
        // starting total and are not mistaken for a press.
        player.loadVideo (needsVideo ? juce::URL ("file:///videos/clip.mp4") : juce::URL(), {});

        // The focus is taken and confirmed anew in each round, so a button that steals it fails
        // its own case and not the next one.
        page.grabKeyboardFocus();
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return page.hasKeyboardFocus (false); }));

        const auto before = c.presses();
        harness.click (c.button);
        // The focus check below means something only once the press has been counted: before that,
        // the page would hold the focus simply because nothing had been clicked yet.
        ASSERT_TRUE (PopUpHarness::waitUntil ([&]
                                              { return c.presses() == before + 1; }));
        EXPECT_TRUE (page.hasKeyboardFocus (false));

        // Emptied so that the size check below counts this round's two keys alone.
        page.keys.clear();
        harness.pressKey (juce::KeyPress (juce::KeyPress::returnKey));
        harness.pressKey (juce::KeyPress (juce::KeyPress::spaceKey, 0, ' '));
        // A button may answer a key later, through the message loop. Running the loop for a while
        // lets such a second press be counted before the total is compared with before + 1.
        PopUpHarness::pump (30);
        EXPECT_EQ (c.presses(), before + 1) << "Return and space do not press the button again";
        EXPECT_EQ (page.keys.size(), 2);
    }
}
