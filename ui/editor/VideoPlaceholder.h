#pragma once

#include "ui/widgets/ComponentBase.h"

#include <functional>

/**
    The panel in the video player's video area while no video is loaded: a
    rounded dark panel inviting the user to drop a video, a hint on the
    preferred format and an "Or browse your drive" button. It is also the
    drop target for a video file dragged in from a file manager: while an
    acceptable file is dragged over it a half-transparent black veil covers
    the whole window.

    With a video loaded it stays in place above the video, fully transparent
    and without its button, and still takes dropped files. What a drop or a
    click on the button does is up to the owner (`onFileDropped`,
    `browseButton.onClick`).

    The browse button never takes the keyboard focus, so the page's keys keep
    working after a click on it. Message thread only (drag and drop is
    delivered there too).
*/
class VideoPlaceholder final
    : public ComponentBase
    , public juce::FileDragAndDropTarget
{
public:
    VideoPlaceholder();
    ~VideoPlaceholder() override;

    /** Loaded: transparent, no button. Not loaded: opaque, button shown. */
    void setVideoLoaded (bool loaded);

    /** A path the placeholder takes: in lower case it ends in ".mp4" or
        ".avi". */
    static bool isAcceptedVideoFile (const juce::String& path);

    //==============================================================================
    /** Exactly one file, of an accepted name. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;

    /** Hides the veil; passes the first file to `onFileDropped` when its name
        is accepted and it is an existing file (not a folder). */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** The veil shown over the window during a drag; not a child of the
        placeholder (it goes on the top-level component). */
    const juce::Component& getDropOverlay() const noexcept { return dropOverlay; }

    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getHintLabel() const noexcept { return hintLabel; }

    /** Its click reaction is set by the owner. */
    juce::TextButton browseButton{ "Or browse your drive" };

    /** Called with a dropped video file; empty at start. */
    std::function<void (const juce::File&)> onFileDropped;

private:
    //==============================================================================
    void coverWindow();

    juce::Label titleLabel, hintLabel;
    juce::DrawableRectangle dropOverlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoPlaceholder)
};
