/*
 * Exercises a drop area for video files: which drags it accepts, the veil it lays over the whole
 * window meanwhile, which drops it hands on, and how it looks with and without a loaded video. The
 * tests call the drag callbacks directly: enter, perhaps a move, then exit or drop. A drag is
 * judged by the number and names of its files, whereas a drop also needs the file to exist, so the
 * drop test works with real files on disk. The veil joins the top-level component on the first
 * accepted drag and is hidden, not removed, when the drag ends.
 */
#include "ui/editor/VideoPlaceholder.h"
#include "ui/look/Palette.h"

#include "support/AppLook.h"
#include "support/Gallery.h"
#include "support/MediaFixtures.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
/** A window-like top-level component with the placeholder two levels down,
    as in the editor page. */
struct PlaceholderInWindow
{
    // The placeholder is smaller than the window and offset by 356, 16, so a veil sized to the
    // placeholder instead of the window would fail the bounds checks.
    PlaceholderInWindow()
    {
        window.setSize (1000, 700);
        window.addAndMakeVisible (page);
        page.setBounds (0, 0, 1000, 700);
        page.addAndMakeVisible (placeholder);
        placeholder.setBounds (356, 16, 628, 392);
    }

    // Parents come first, so the placeholder, declared last, is destroyed while the window that
    // may hold its veil still exists.
    juce::Component window, page;
    VideoPlaceholder placeholder;
};
} // namespace

TEST (VideoPlaceholder, TakesADragOfExactlyOneVideoFile)
{
    // Upper and lower case count the same, and the last ending decides: clip.mp4.txt is refused,
    // as is a file called mp4 without a dot. A second file spoils the drag even when it is a video
    // too.
    const struct
    {
        juce::StringArray files;
        bool accepted;
    } cases[] = {
        { { "/videos/a.MP4" }, true },
        { { "/videos/clip.Avi" }, true },
        { { "/videos/clip.mp4" }, true },
        { { "/videos/clip.mov" }, false },
        { { "/videos/clip.mp4.txt" }, false },
        { { "/videos/mp4" }, false },
        { { "/videos/a.mp4", "/videos/b.mp4" }, false },
        { { "/videos/a.mp4", "/videos/notes.txt" }, false },
        { {}, false },
    };

    PlaceholderInWindow fixture;
    auto& placeholder = fixture.placeholder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files.joinIntoString (", "));
        EXPECT_EQ (placeholder.isInterestedInFileDrag (c.files), c.accepted);

        // A refused drag shows no veil.
        placeholder.fileDragEnter (c.files, 10, 10);
        // Refused lists are passed to fileDragEnter as well, so it must not show the veil for
        // whatever it is given. The exit below has to cope with a drag that never showed one.
        EXPECT_EQ (placeholder.getDropOverlay().isVisible(), c.accepted);
        placeholder.fileDragExit (c.files);
        EXPECT_FALSE (placeholder.getDropOverlay().isVisible());
    }
}

TEST (VideoPlaceholder, TheVeilCoversTheWholeWindowDuringADrag)
{
    PlaceholderInWindow fixture;
    auto& placeholder = fixture.placeholder;
    // A reference to the placeholder's own overlay, so the same object is watched before and after
    // it gets a parent.
    const auto& overlay = placeholder.getDropOverlay();

    const juce::StringArray files{ "/videos/clip.mp4" };
    EXPECT_EQ (overlay.getParentComponent(), nullptr);

    placeholder.fileDragEnter (files, 5, 5);
    EXPECT_EQ (overlay.getParentComponent(), &fixture.window);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), fixture.window.getLocalBounds());
    // Both start as true, so a false can come only from the call below.
    bool clicks = true, childClicks = true;
    overlay.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks) << "the veil lets the drag reach the placeholder";

    // A window resized during the drag stays covered.
    fixture.window.setSize (1200, 900);
    placeholder.fileDragMove (files, 6, 6);
    EXPECT_EQ (overlay.getBounds(), fixture.window.getLocalBounds());

    // Painted, the veil darkens the window by half.
    auto picture = fixture.window.createComponentSnapshot ({ 0, 0, 20, 20 }, true, 1.0f);
    // The 20 x 20 px corner lies outside the placeholder, and plain components paint nothing, so
    // the pixel holds the veil alone: black at alpha 0x80, which is 128 of 255.
    EXPECT_TRUE (isNearColour (picture.getPixelAt (10, 10), juce::Colours::black.withAlpha ((juce::uint8) 0x80)));

    placeholder.filesDropped (files, 6, 6);
    EXPECT_FALSE (overlay.isVisible());

    // A second drag reuses the veil already on the window, in front of
    // what was added since.
    juce::Component laterChild;
    // JUCE draws children in index order with the last one in front. This child would therefore
    // cover the veil unless the next drag brought the veil forward to the highest index.
    fixture.window.addAndMakeVisible (laterChild);
    placeholder.fileDragEnter (files, 5, 5);
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getParentComponent(), &fixture.window);
    EXPECT_EQ (fixture.window.getIndexOfChildComponent (&overlay), fixture.window.getNumChildComponents() - 1);
    placeholder.fileDragExit (files);
    EXPECT_FALSE (overlay.isVisible());
}

TEST (VideoPlaceholder, TheVeilLeavesTheWindowWithThePlaceholder)
{
    juce::Component window;
    window.setSize (400, 300);
    {
        // The inner scope ends the placeholder's life before the window's. The children go from 2,
        // placeholder and veil, to 0, so the veil must not stay behind in the window.
        VideoPlaceholder placeholder;
        window.addAndMakeVisible (placeholder);
        placeholder.fileDragEnter ({ "/videos/clip.avi" }, 1, 1);
        EXPECT_EQ (window.getNumChildComponents(), 2);
    }
    EXPECT_EQ (window.getNumChildComponents(), 0);
}

TEST (VideoPlaceholder, ADropPassesOnlyAnExistingVideoFile)
{
    // The text file named like a video passes, because a drop does not look at the content. The
    // folder must fail although its path exists and its name ends in .mp4.
    const auto folder = testmedia::makeScratchFolder();
    const auto video = folder.getChildFile ("Holiday.MP4");
    ASSERT_TRUE (video.replaceWithText ("not decoded here"));
    const auto videoFolder = folder.getChildFile ("x.mp4");
    ASSERT_TRUE (videoFolder.createDirectory());
    const auto notes = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notes.replaceWithText ("text"));

    // Three of the refused rows end in .mp4, so the name alone does not decide a drop as it does a
    // drag.
    const struct
    {
        const char* name;
        juce::StringArray files;
        bool passed;
    } cases[] = {
        { "an existing video", { video.getFullPathName() }, true },
        { "a folder named like a video", { videoFolder.getFullPathName() }, false },
        { "a missing video", { folder.getChildFile ("gone.mp4").getFullPathName() }, false },
        { "a file of another kind", { notes.getFullPathName() }, false },
        { "a relative path", { "clip.mp4" }, false },
        { "nothing", {}, false },
    };

    PlaceholderInWindow fixture;
    auto& placeholder = fixture.placeholder;

    // Without a receiver a drop only hides the veil.
    placeholder.fileDragEnter ({ video.getFullPathName() }, 1, 1);
    placeholder.filesDropped ({ video.getFullPathName() }, 1, 1);
    EXPECT_FALSE (placeholder.getDropOverlay().isVisible());

    std::vector<juce::File> dropped;
    placeholder.onFileDropped = [&dropped] (const juce::File& file)
    { dropped.push_back (file); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dropped.clear();
        // No fileDragEnter comes first, so filesDropped has to check the files itself.
        placeholder.filesDropped (c.files, 1, 1);

        if (c.passed)
            EXPECT_EQ (dropped, std::vector<juce::File>{ juce::File (c.files[0]) });
        else
            EXPECT_TRUE (dropped.empty());
    }

    // With a video loaded the placeholder is invisible but still takes drops.
    placeholder.setVideoLoaded (true);
    dropped.clear();
    EXPECT_TRUE (placeholder.isInterestedInFileDrag ({ video.getFullPathName() }));
    placeholder.filesDropped ({ video.getFullPathName() }, 1, 1);
    EXPECT_EQ (dropped.size(), 1u);
}

TEST (VideoPlaceholder, LoadedStateAndLayout)
{
    VideoPlaceholder placeholder;
    // JUCE components start out invisible and no parent shows this one, so it is made visible by
    // hand for the isVisible check below.
    placeholder.setVisible (true);
    EXPECT_EQ (placeholder.getAlpha(), 1.0f);
    EXPECT_TRUE (placeholder.browseButton.isVisible());

    placeholder.setVideoLoaded (true);
    // Loading sets the alpha to 0 instead of hiding the component, since JUCE does not look for
    // drop targets among invisible components.
    EXPECT_EQ (placeholder.getAlpha(), 0.0f);
    EXPECT_FALSE (placeholder.browseButton.isVisible());
    EXPECT_TRUE (placeholder.isVisible()) << "it still covers the video and takes drops";

    placeholder.setVideoLoaded (false);
    EXPECT_EQ (placeholder.getAlpha(), 1.0f);
    EXPECT_TRUE (placeholder.browseButton.isVisible());

    // Title, hint and button form a column of 32 + 28 + 24 + 28 + 40 = 152 px around half the
    // height: at 492 it starts at 246 - 76 = 170. At 393 the half is cut to 196, which puts the
    // title at 120, the hint at 180 and the button at 232. Across, the button is at (908 - 145) /
    // 2, cut to 381.
    const struct
    {
        int w, h;
        juce::Rectangle<int> button, title, hint;
    } cases[] = {
        { 908, 492, { 381, 282, 145, 40 }, { 0, 170, 908, 32 }, { 0, 230, 908, 24 } },
        { 628, 393, { 241, 232, 145, 40 }, { 0, 120, 628, 32 }, { 0, 180, 628, 24 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        placeholder.setSize (c.w, c.h);
        EXPECT_EQ (placeholder.browseButton.getBounds(), c.button);
        EXPECT_EQ (placeholder.getTitleLabel().getBounds(), c.title);
        EXPECT_EQ (placeholder.getHintLabel().getBounds(), c.hint);
    }

    EXPECT_EQ (placeholder.browseButton.getButtonText(), "Or browse your drive");
    EXPECT_FALSE (placeholder.browseButton.getWantsKeyboardFocus());
    EXPECT_FALSE (placeholder.browseButton.getMouseClickGrabsKeyboardFocus());
    EXPECT_EQ (placeholder.getTitleLabel().getText(), "Drag and drop video file to upload");
    EXPECT_EQ (placeholder.getHintLabel().findColour (juce::Label::textColourId), Palette::secondaryText);
}

TEST (VideoPlaceholder, PaintsARoundedPanel)
{
    // Declared before the placeholder, so the look outlives the component drawn with it.
    const ScopedAppLook appLook;
    VideoPlaceholder placeholder;
    placeholder.setSize (908, 492);

    const auto picture = gallery::saveComponent ("VideoPlaceholder", placeholder);
    EXPECT_TRUE (isNearColour (picture.getPixelAt (20, 250), Palette::surface));
    EXPECT_EQ (picture.getPixelAt (1, 1).getAlpha(), 0) << "the corners are rounded";
    EXPECT_EQ (picture.getPixelAt (906, 490).getAlpha(), 0);

    // The title's white text is drawn across the middle above the hint.
    int white = 0;
    // This area spans the title's rows from the layout test and ends above the hint at 230. Asking
    // for 200 of its 16000 pixels leaves room for differences in how the letters are drawn.
    for (int x = 200; x < 700; ++x)
        for (int y = 170; y < 202; ++y)
            white += picture.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT (white, 200);
}
