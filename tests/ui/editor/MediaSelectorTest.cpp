/*
 * Checks the panel that shows a project's video file name and its package: how a URL becomes a
 * readable name, where the controls lie, that clicks reach the delegate and how the frame is
 * painted. The selector works directly on a project model, with or without a delegate. The name is
 * worked out from the model on request, but the button keeps its old text until it is told to
 * refresh, so a change of the model must be followed by that call.
 */
#include "ui/editor/MediaSelector.h"

#include "model/project/ProjectDataController.h"
#include "ui/look/Palette.h"

#include "support/AppLook.h"
#include "support/Gallery.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingMediaDelegate final : public MediaSelectorDelegate
{
    void importVideoClicked() override { calls.add ("import"); }
    void changeVevirAzidavavClicked() override { calls.add ("change"); }

    juce::StringArray calls;
};
} // namespace

TEST (MediaSelector, ShowsTheVideoFileNameDecodedFromTheProjectsUrl)
{
    // A plain "+" reads as a space while "%2B" becomes a real plus, so clip+one%2Bmore.mp4 shows
    // as "clip one+more.mp4". "%C3%A9" is one letter in two UTF-8 bytes. A URL that ends in a
    // slash names no file and gives the placeholder.
    const struct
    {
        const char* url;
        const char* shown;
    } cases[] = {
        { "", "[video_file]" },
        { "file:///home/user/videos/", "[video_file]" },
        { "file:///home/user/clip+one%2Bmore.mp4", "clip one+more.mp4" },
        { "file:///home/user/My%20Clip.mp4", "My Clip.mp4" },
        { "file:///home/user/Vid%C3%A9o.mp4", "Vid\xc3\xa9o.mp4" },
        { "holiday%20clip.avi", "holiday clip.avi" },
    };

    ProjectDataController model (nullptr);
    MediaSelector selector (nullptr, &model);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        model.setVideoUrl (juce::URL (c.url));
        EXPECT_EQ (selector.videoFileText(), juce::String::fromUTF8 (c.shown));
    }

    // The button follows the project when the owner says it changed.
    model.setVideoUrl (juce::URL (juce::File ("/home/user/Beach Day.mp4")));
    EXPECT_EQ (selector.videoFileButton.getButtonText(), "[video_file]") << "the text of construction time";
    selector.refreshVideoName();
    EXPECT_EQ (selector.videoFileButton.getButtonText(), "Beach Day.mp4");
}

TEST (MediaSelector, LayoutAtThePlayersSize)
{
    ProjectDataController model (nullptr);
    MediaSelector selector (nullptr, &model);
    selector.setSize (324, 128);

    // Margins of 16 px leave 324 - 32 = 292 px a row, shared by a label of 103 and a button of
    // 189. The second row starts at 16 + 40 + 16 = 72 and ends at 112, 16 px above the bottom.
    EXPECT_EQ (selector.getVideoLabel().getBounds(), juce::Rectangle<int> (16, 16, 103, 40));
    EXPECT_EQ (selector.videoFileButton.getBounds(), juce::Rectangle<int> (119, 16, 189, 40));
    EXPECT_EQ (selector.getVevirAzidavavLabel().getBounds(), juce::Rectangle<int> (16, 72, 103, 40));
    EXPECT_EQ (selector.vevirAzidavavButton.getBounds(), juce::Rectangle<int> (119, 72, 189, 40));

    EXPECT_EQ (selector.getVideoLabel().getText(), "Import Video");
    EXPECT_EQ (selector.getVevirAzidavavLabel().getText(), "Vevir Azidavav");
    EXPECT_EQ (selector.getVideoLabel().findColour (juce::Label::textColourId), Palette::secondaryText);
    EXPECT_EQ (selector.videoFileButton.getButtonText(), "[video_file]");
    EXPECT_EQ (selector.vevirAzidavavButton.getButtonText(), "Change");

    for (const auto* button : { &selector.videoFileButton, &selector.vevirAzidavavButton })
    {
        EXPECT_FALSE (button->getWantsKeyboardFocus());
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus());
    }
}

TEST (MediaSelector, ClicksReachTheDelegateAndThePackageNameStays)
{
    ProjectDataController model (nullptr);
    RecordingMediaDelegate delegate;
    MediaSelector selector (&delegate, &model);
    selector.setSize (324, 128);

    selector.videoFileButton.triggerClick();
    selector.vevirAzidavavButton.triggerClick();
    // triggerClick posts the click instead of calling back at once, so the loop must run before
    // the calls are read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (delegate.calls, juce::StringArray ({ "import", "change" }));

    selector.setPackageName ("Nightfall");
    // The snapshot runs the paint code at once, without a window.
    selector.createComponentSnapshot (selector.getLocalBounds());
    EXPECT_EQ (selector.vevirAzidavavButton.getButtonText(), "Nightfall") << "a repaint keeps the package's name";

    MediaSelector withoutDelegate (nullptr, &model);
    // Called directly, so the callback itself meets the null delegate.
    EXPECT_NO_THROW (withoutDelegate.videoFileButton.onClick());
}

TEST (MediaSelector, PaintsAFramedPanel)
{
    const ScopedAppLook appLook;
    ProjectDataController model (nullptr);
    model.setVideoUrl (juce::URL (juce::File ("/home/user/Summer in the mountains with friends.mp4")));
    MediaSelector selector (nullptr, &model);
    selector.setSize (324, 128);
    selector.setPackageName ("Nightfall");

    const auto picture = gallery::saveComponent ("MediaSelector", selector);
    EXPECT_TRUE (isNearColour (picture.getPixelAt (162, 0), Palette::outline));
    // This point lies in the 16 px left margin, where no control covers the panel.
    EXPECT_TRUE (isNearColour (picture.getPixelAt (8, 64), Palette::panel));
    EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
}
