#pragma once

#include "ui/look/MediaButtonLookAndFeel.h"
#include "ui/widgets/ComponentBase.h"

class ProjectDataController;

/** Told by the MediaSelector when the user wants to change a medium.
    Message thread. */
class MediaSelectorDelegate
{
public:
    virtual ~MediaSelectorDelegate() = default;

    /** The video-file button was clicked. */
    virtual void importVideoClicked() = 0;

    /** The Vevir Azidavav button was clicked. */
    virtual void changeVevirAzidavavClicked() = 0;
};

/**
    The video player's panel of the project's two media: an "Import Video"
    row whose button shows the video file's name ("[video_file]" without a
    video) and a "Vevir Azidavav" row whose button shows "Change" until a
    package name is set. Labels take 35 % and buttons 65 % of the inner
    width; the two rows need 128 px of height.

    The video name is read from the project when the panel is made and again
    at each refreshVideoName(), which its owner calls whenever the project's
    video may have changed. Neither button takes the keyboard focus. Message
    thread only.
*/
class MediaSelector final : public ComponentBase
{
public:
    /** Neither pointer is owned; both must outlive the panel. The delegate
        may be null (clicks then go nowhere). */
    MediaSelector (MediaSelectorDelegate* delegate, ProjectDataController* model);
    ~MediaSelector() override;

    /** The name shown for the project's video: the last segment of its URL
        text, decoded as a URL component ("+" a space, "%xx" a byte), or
        "[video_file]" when that is empty. */
    juce::String videoFileText() const;

    /** Shows videoFileText() on the video button (repainting it when the
        name changed): after an import, an opened project, an undo or redo,
        a restored entry. */
    void refreshVideoName();

    /** The text of the Vevir Azidavav button. */
    void setPackageName (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::Label& getVideoLabel() const noexcept { return videoLabel; }
    const juce::Label& getVevirAzidavavLabel() const noexcept { return vevirAzidavavLabel; }

    juce::TextButton videoFileButton;
    juce::TextButton vevirAzidavavButton{ "Change" };

    /** What videoFileText gives for a project without a video. */
    static constexpr const char* noVideoText = "[video_file]";

private:
    //==============================================================================
    ProjectDataController* model = nullptr;
    MediaSelectorDelegate* delegate = nullptr;
    juce::Label vevirAzidavavLabel{ {}, "Vevir Azidavav" };
    juce::Label videoLabel{ {}, "Import Video" };
    MediaButtonLookAndFeel buttonLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MediaSelector)
};
