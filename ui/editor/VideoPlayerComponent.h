#pragma once

#include "platform/video/VideoBackend.h"
#include "ui/editor/DebugView.h"
#include "ui/editor/MediaSelector.h"
#include "ui/editor/TransportComponent.h"
#include "ui/editor/VideoPlaceholder.h"
#include "ui/look/PlayButtonLookAndFeel.h"
#include "ui/look/StopButtonLookAndFeel.h"
#include "ui/widgets/AnimatedProgressBar.h"
#include "ui/widgets/ComponentBase.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class AudioKernel;
class ProjectDataController;

/** What the video player passes on to its owner, the editor page. Message
    thread. */
class VideoPlayerComponentDelegate
{
public:
    virtual ~VideoPlayerComponentDelegate() = default;

    /** The media selector's video button or the placeholder's browse button. */
    virtual void importVideoRequested() = 0;
    /** The media selector's Vevir Azidavav button. */
    virtual void vevirAzidavavRequested() = 0;
    virtual void exportRequested() = 0;
    virtual void saveProjectRequested() = 0;

    /** The video started (true) or stopped (false) playing; seconds is its
        position then (0 without a video). */
    virtual void playbackStateChanged (bool playing, float seconds) = 0;

    virtual void removeSectionRequested (SectionView* view, bool askFirst) = 0;
    virtual void sectionsChanged (bool moved) = 0;
    /** Sent with true when a section was added at the playhead. */
    virtual void sectionCountChanged (bool added) = 0;
    /** Never sent by the player; the owner calls it on itself. */
    virtual void stopPreview() = 0;
    virtual void sectionClicked (SectionView* view) = 0;
    /** Track 0 the music, 1 the video's own sound; button is the speaker
        button that was clicked. */
    virtual void volumeButtonClicked (int track, juce::Component* button) = 0;
};

/**
    The editor page's one large child: the logo, the media selector, the
    "Save Project" and "Export" buttons, a hidden debug view, the video with
    the drop placeholder over it, the Play/Pause and Stop buttons under it,
    a progress bar shown while the page is busy, and the transport with the
    timeline along the bottom.

    It plays and pauses the video, moves the music playhead of the audio
    kernel when the user seeks, and keeps the timeline in step with the
    video through a 16 ms timer; every other request goes to its delegate.
    None of its buttons takes the keyboard focus, so the page's keys keep
    working.

    Threads: everything runs on the message thread, except that the owner's
    export worker may write `progress` from any thread; the timer copies it
    into the value the progress bar shows.
*/
class VideoPlayerComponent final
    : public ComponentBase
    , public TransportComponentDelegate
    , public MediaSelectorDelegate
    , private juce::Timer
{
public:
    /** delegate (never null), model and kernel are not owned and outlive
        the player. Without a backend the player shows its video with a
        LinuxVideoComponent. */
    VideoPlayerComponent (VideoPlayerComponentDelegate* delegate, ProjectDataController* model, AudioKernel* kernel,
                          std::unique_ptr<VideoBackend> videoBackend = {});
    ~VideoPlayerComponent() override;

    /** Opens, replaces or (for an empty URL) closes the video. onDone runs
        after a successful load, after closing, and at once when the URL is
        the one already open; a failed load shows a warning box instead and
        leaves the rest as it was. */
    void loadVideo (juce::URL url, std::function<void()> onDone);

    /** Pauses and returns to 0; the Play/Pause button shows play. */
    void stop();

    /** Pauses the video where it is; the button's icon is left alone. */
    void pauseVideo();

    /** The tempo (beats per minute) the lanes and section double-clicks
        use; the lanes are placed again for it. */
    void setTempo (double bpm);

    /** The section box under the playhead; null without a video. */
    SectionView* findSectionAt() const;

    /** The video's length in seconds as the timeline has it (0 without a
        video, at least 0.1 with one). */
    double getVideoLength() const;

    /** Whether a video is open. */
    bool hasVideo() const;

    /** Busy: the progress bar replaces the video. */
    void setBusy (bool busy);

    /** The name shown on the media selector's package button. */
    void setPackageName (const std::string& name);

    /** Track 0: the music waveform in the lanes (and the debug view's text
        is rebuilt); track 1: the strip of the video's own sound. */
    void setTrackSamples (int track, const float* samples, size_t count);

    void refreshSectionViews();
    void refreshSectionView (const Section* section);
    void rebuildSectionViews();

    /** Shows or hides the debug view. */
    void toggleDebugView();

    /** The warning box of a failed load: its title is "Couldn't load the
        file!", its message the error text (with a codec hint after
        "Unsupported stream"). */
    static juce::MessageBoxOptions loadFailureBox (const juce::String& error);

    /** Shows a message box; by default asynchronously on the desktop
        (tests replace it). */
    std::function<void (const juce::MessageBoxOptions&)> showMessageBox;

    void resized() override;

    /** Lays the player out again when its window comes back from the task
        bar. */
    void minimisationStateChanged (bool isNowMinimised) override;

    // TransportComponentDelegate
    void togglePlayPause() override;
    void play() override;
    void pause() override;
    void seek (float seconds) override;
    void removeSectionRequested (SectionView* view, bool askFirst) override;
    void sectionsChanged (bool moved) override;
    void sectionAdded() override;
    void sectionClicked (SectionView* view) override;
    /** Seeks to the section's start; nothing before a tempo is set. */
    void sectionDoubleClicked (SectionView* view) override;
    void volumeButtonClicked (int track, juce::Component* button) override;

    // MediaSelectorDelegate
    void importVideoClicked() override;
    void changeVevirAzidavavClicked() override;

    //==============================================================================
    /** The video component (the owner pauses it and reads its position). */
    VideoBackend& getVideo() noexcept { return *videoComponent; }
    AnimatedProgressBar& getProgressBar() noexcept { return progressBar; }
    const PlayButtonLookAndFeel& getPlayButtonLook() const noexcept { return playButtonLookAndFeel; }
    const juce::ImageComponent& getLogo() const noexcept { return logo; }
    const DebugView& getDebugView() const noexcept { return debugView; }

    juce::DrawableButton exportButton{ "Export", juce::DrawableButton::ImageFitted };
    TransportComponent transport;
    VideoPlaceholder videoPlaceholder;

    /** The export's progress, 0 to 1: written by the owner's export worker
        (any thread); the timer hands it to the progress bar. */
    std::atomic<double> progress{ 0.0 };

    juce::DrawableButton playPauseButton{ "Play/Pause", juce::DrawableButton::ImageFitted };
    juce::DrawableButton stopButton{ "Stop", juce::DrawableButton::ImageFitted };
    MediaSelector mediaSelector;
    juce::TextButton saveProjectButton{ "Save Project" };

private:
    //==============================================================================
    void timerCallback() override;
    void onVideoLoaded (const juce::Result& result, const std::function<void()>& onDone);
    void updateVideoVisibility();
    void updatePlayButton();

    std::unique_ptr<VideoBackend> videoComponent;
    ProjectDataController* model = nullptr;
    VideoPlayerComponentDelegate* delegate = nullptr;
    juce::ImageComponent logo;
    DebugView debugView;
    PlayButtonLookAndFeel playButtonLookAndFeel;
    StopButtonLookAndFeel stopButtonLookAndFeel;
    double shownProgress = 0.0; // the bar's value; message thread only
    AnimatedProgressBar progressBar{ shownProgress };
    double tempo = 0.0;
    AudioKernel* kernel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VideoPlayerComponent)
};
