/*
 * Joins the video backend, the transport with its timeline, the audio kernel and the owning page.
 * Buttons and slider gestures become calls on the backend, which reports starts and stops through
 * two callbacks that inform the delegate and the transport. A timer carries the video position
 * back to the playhead and the export progress to the bar. Loading a video gives the transport its
 * length, and that length, not the backend, later answers getVideoLength and findSectionAt. The
 * video is asked for its state before most playback calls, so those requests do nothing while it
 * is closed.
 */
#include "VideoPlayerComponent.h"

#include "BinaryData.h"
#include "model/audio/AudioKernel.h"
#include "platform/video/LinuxVideoComponent.h"
#include "ui/look/Icons.h"

#include <cmath>

namespace
{
constexpr int timerIntervalMs = 16;

// A video whose file gives no length still gets a timeline.
constexpr double shortestLength = 0.1;

constexpr const char* loadFailureTitle = "Couldn't load the file!";
constexpr const char* codecHint = "You may need to install the right codecs. You can find them at";
constexpr const char* codecAddress = "https://ffmpeg.org/download.html";
} // namespace

VideoPlayerComponent::VideoPlayerComponent (VideoPlayerComponentDelegate* delegateToUse, ProjectDataController* modelToUse,
                                            AudioKernel* kernelToUse, std::unique_ptr<VideoBackend> videoBackend)
    : transport (this, modelToUse)
    , mediaSelector (this, modelToUse)
    , videoComponent (videoBackend != nullptr ? std::move (videoBackend) : std::make_unique<LinuxVideoComponent>())
    , model (modelToUse)
    , delegate (delegateToUse)
    , debugView (kernelToUse, modelToUse)
    , kernel (kernelToUse)
{
    jassert (delegate != nullptr);

    // Shown asynchronously, so a failed load does not block the message thread. The null callback
    // means the button pressed is ignored.
    showMessageBox = [this] (const juce::MessageBoxOptions& options)
    { juce::AlertWindow::showAsync (options.withAssociatedComponent (this), nullptr); };

    logo.setImage (icons::getImage (BinaryData::logoImage_png, BinaryData::logoImage_pngSize),
                   juce::RectanglePlacement::centred);

    // setImages makes its own copy of the drawable, so this local one may go out of scope.
    const juce::DrawableImage exportImage (icons::getImage (BinaryData::exportIcon_png, BinaryData::exportIcon_pngSize));
    exportButton.setImages (&exportImage);

    // The order is also the stacking order: the placeholder comes after the video so that it lies
    // on top and receives drops. The call makes its children visible, so the ones that start
    // hidden must be hidden after it.
    addAndMakeVisible ({ &logo, &mediaSelector, &saveProjectButton, &exportButton, &transport, videoComponent.get(),
                         &videoPlaceholder, &playPauseButton, &stopButton, &progressBar, &debugView });

    saveProjectButton.onClick = [this]
    { delegate->saveProjectRequested(); };
    exportButton.onClick = [this]
    { delegate->exportRequested(); };
    videoPlaceholder.browseButton.onClick = [this]
    { delegate->importVideoRequested(); };
    playPauseButton.onClick = [this]
    { togglePlayPause(); };
    stopButton.onClick = [this]
    { stop(); };

    // The transport's playing flag follows what the backend reports, not the button that was
    // pressed. A slider drag and addSectionAtPlayhead rely on that flag.
    videoComponent->onPlaybackStarted = [this]
    {
        delegate->playbackStateChanged (true, (float) videoComponent->getPlayPosition());
        transport.setPlaying (true);
    };

    videoComponent->onPlaybackStopped = [this]
    {
        delegate->playbackStateChanged (false, (float) videoComponent->getPlayPosition());
        transport.setPlaying (false);
    };

    videoComponent->setVisible (false);
    progressBar.setVisible (false);
    debugView.setVisible (false);
    playPauseButton.setLookAndFeel (&playButtonLookAndFeel);
    stopButton.setLookAndFeel (&stopButtonLookAndFeel);

    for (auto* button : std::initializer_list<juce::Button*>{ &saveProjectButton, &playPauseButton, &stopButton, &exportButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }

    startTimer (timerIntervalMs);
}

VideoPlayerComponent::~VideoPlayerComponent()
{
    // The timer and the two callbacks use the backend, the transport and the delegate. They are
    // cut off first, so a stop reported while the backend is torn down reaches nobody.
    stopTimer();
    videoComponent->onPlaybackStarted = nullptr;
    videoComponent->onPlaybackStopped = nullptr;

    // The look-and-feel objects are declared after the buttons and destroyed before them, so the
    // buttons must let go of them here.
    for (auto* button : std::initializer_list<juce::Button*>{ &saveProjectButton, &exportButton, &playPauseButton, &stopButton })
        button->setLookAndFeel (nullptr);
}

//==============================================================================
void VideoPlayerComponent::loadVideo (juce::URL url, std::function<void()> onDone)
{
    // Captures onDone by reference, which is sound because the lambda is called only before
    // loadVideo returns.
    const auto runDone = [&onDone]
    {
        if (onDone != nullptr)
            onDone();
    };

    if (url.isEmpty())
    {
        // Closing comes first because updateVideoVisibility decides from the URL the backend then
        // holds. A length of 0 makes findSectionAt return null and addSectionAtPlayhead do
        // nothing.
        videoComponent->closeVideo();
        resized();
        transport.setLength (0.0);
        updateVideoVisibility();
        runDone();
        return;
    }

    // juce::URL's == compares empty post data with a null memcmp.
    if (url.toString (true) == videoComponent->getVideoURL().toString (true))
    {
        runDone();
        return;
    }

    updateVideoVisibility();
    // load returns its result directly, so the outcome is handled, and onDone run on success,
    // before loadVideo returns.
    onVideoLoaded (videoComponent->load (url), onDone);
}

void VideoPlayerComponent::onVideoLoaded (const juce::Result& result, const std::function<void()>& onDone)
{
    // onDone is not called on this path, so work that depends on the new video must not be
    // expected after a failure.
    if (result.failed())
    {
        if (showMessageBox != nullptr)
            showMessageBox (loadFailureBox (result.getErrorMessage()));

        return;
    }

    // A duration of 0 becomes 0.1 and one of 12.5 stays 12.5. With shortestLength as the first
    // argument, std::max also returns it for a NaN duration. The result is above zero, which other
    // methods take as the sign that there is a video.
    transport.setLength (std::max (shortestLength, videoComponent->getVideoDuration()));

    // The video's own sound is played by the audio kernel, as track 1.
    videoComponent->setAudioVolume (0.0f);
    videoComponent->setPlayPosition (0.0);
    updateVideoVisibility();

    if (onDone != nullptr)
        onDone();
}

juce::MessageBoxOptions VideoPlayerComponent::loadFailureBox (const juce::String& error)
{
    auto message = error;
    // The codec hint is added only when the text equals the backend's constant exactly, so
    // rewording the error in the backend without that constant would drop the hint.
    if (error == VideoBackend::unsupportedStreamText)
        message << "\n\n"
                << codecHint << " " << codecAddress;

    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle (loadFailureTitle)
        .withMessage (message)
        .withButton ("OK");
}

void VideoPlayerComponent::updateVideoVisibility()
{
    // Goes by hasVideo, so it must run after the backend has opened or closed a video. The video
    // and the placeholder switch together: one shows while the other is transparent.
    const auto loaded = hasVideo();
    videoComponent->setVisible (loaded);
    videoPlaceholder.setVideoLoaded (loaded);
}

void VideoPlayerComponent::updatePlayButton()
{
    // Called by togglePlayPause and stop but not by play and pause. The icon therefore stays still
    // while a slider drag pauses the video and resumes it.
    playButtonLookAndFeel.playing = videoComponent->isPlaying();
    playPauseButton.repaint();
}

//==============================================================================
void VideoPlayerComponent::stop()
{
    // Pausing leaves the position alone, so the return to 0 is a separate step, taken only with an
    // open video.
    pause();

    if (videoComponent->isVideoOpen())
        videoComponent->setPlayPosition (0.0);

    updatePlayButton();
}

void VideoPlayerComponent::pauseVideo()
{
    if (videoComponent->isVideoOpen())
        videoComponent->stop();
}

void VideoPlayerComponent::setTempo (double bpm)
{
    // The tempo is kept twice: here for section double-clicks, and in the transport for the time
    // label and the lanes. The transport gets its own length back, so only the tempo changes.
    tempo = bpm;
    transport.setTempoAndLength (bpm, transport.getLength());
}

SectionView* VideoPlayerComponent::findSectionAt() const
{
    if (! (transport.getLength() > 0.0))
        return nullptr;

    return transport.timelineSlider.findSectionAt();
}

double VideoPlayerComponent::getVideoLength() const
{
    return transport.getLength();
}

bool VideoPlayerComponent::hasVideo() const
{
    // Asks for the URL, whereas playing and seeking are guarded by isVideoOpen.
    return ! videoComponent->getVideoURL().isEmpty();
}

void VideoPlayerComponent::setBusy (bool busy)
{
    // Without a video the placeholder's rounded corners must not show a
    // black video area behind them.
    videoComponent->setVisible (! busy && hasVideo());
    progressBar.setVisible (busy);
}

void VideoPlayerComponent::setPackageName (const std::string& name)
{
    mediaSelector.setPackageName (juce::String::fromUTF8 (name.c_str()));
}

void VideoPlayerComponent::setTrackSamples (int track, const float* samples, size_t count)
{
    transport.setTrackSamples (track, samples, count);

    if (track == 0)
        debugView.showSection();
}

void VideoPlayerComponent::refreshSectionViews()
{
    transport.refreshSectionViews();
}

void VideoPlayerComponent::refreshSectionView (const Section* section)
{
    transport.refreshSectionView (section);
}

void VideoPlayerComponent::rebuildSectionViews()
{
    transport.rebuildSectionViews();
}

void VideoPlayerComponent::toggleDebugView()
{
    debugView.setVisible (! debugView.isVisible());
}

//==============================================================================
void VideoPlayerComponent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The left column is laid out from top to bottom, with positions read from components already
    // placed, so the order matters. The logo ends at 64, the selector spans 80 to 208 and both
    // buttons 224 to 264. The export button starts at 178 + 8 = 186 and ends at 340, level with
    // the selector's right edge.
    logo.setBounds (16, 16, 160, 48);
    mediaSelector.setBounds (16, logo.getBottom() + 16, 324, 128);
    saveProjectButton.setBounds (16, mediaSelector.getBottom() + 16, 154, 40);
    exportButton.setBounds ((int) ((float) (mediaSelector.getX() + mediaSelector.getWidth() / 2) + 8.0f),
                            mediaSelector.getBottom() + 16, 154, 40);

    // The video takes what the left column and the bottom controls leave. A window of 1280 x 800
    // gives 908 x 492 at (356, 16), so the play button spans 524 to 568 and the transport begins
    // at 600. The placeholder gets the same rectangle and covers the video exactly.
    const juce::Rectangle<int> video (356, 16, w - 340 - 32, (h - 232) - 44 - 32);
    videoComponent->setBounds (video);
    videoPlaceholder.setBounds (video);

    playPauseButton.setBounds ((int) ((float) (video.getX() + 6 + video.getWidth() / 2) - 12.4f),
                               video.getBottom() + 16, 62, 44);
    stopButton.setBounds ((int) ((float) (video.getX() + video.getWidth() / 2) - 49.6f - 6.0f - 12.4f),
                          (int) ((float) playPauseButton.getY() + 8.8f), 49, 35);

    transport.setBounds (0, h - 200, w, 200);

    // Centred across the video's width; its height is taken from the video's
    // height alone, so it sits a little above the video's middle.
    progressBar.setBounds ((int) ((float) video.getWidth() * 0.45f * 0.5f + (float) video.getX()),
                           (int) ((float) (video.getHeight() - 30) * 0.5f),
                           (int) ((float) video.getWidth() * 0.55f), 30);

    // At a height of 800 this gives 800 - 264 - 264 - 128 = 144. Below a height of about 629 the
    // result is negative, which setBounds treats as zero.
    debugView.setBounds (saveProjectButton.getX(), saveProjectButton.getBottom() + 16, mediaSelector.getWidth(),
                         (int) ((float) (h - saveProjectButton.getBottom() - 264) - 2.0f * ((float) h * 0.08f)));
}

void VideoPlayerComponent::minimisationStateChanged (bool isNowMinimised)
{
    if (! isNowMinimised)
        resized();
}

void VideoPlayerComponent::timerCallback()
{
    // The position is polled, not pushed. Without an open video the playhead is sent to 0 on each
    // tick.
    transport.setPosition (videoComponent->isVideoOpen() ? videoComponent->getPlayPosition() : 0.0);

    // Read once into a local, so the comparison and the copy use the same value even if the export
    // worker writes in between. The bar's own value is a plain double and is therefore changed
    // only here, on the message thread.
    const auto exportProgress = progress.load();
    if (exportProgress != shownProgress)
        shownProgress = exportProgress;
}

//==============================================================================
void VideoPlayerComponent::togglePlayPause()
{
    if (videoComponent->isVideoOpen())
    {
        // Decides from the backend's current state, not from the icon. The transport also calls
        // this to pause before it adds a section.
        if (videoComponent->isPlaying())
            videoComponent->stop();
        else
            videoComponent->play();
    }

    updatePlayButton();
}

void VideoPlayerComponent::play()
{
    if (videoComponent->isVideoOpen())
        videoComponent->play();
}

void VideoPlayerComponent::pause()
{
    if (videoComponent->isVideoOpen())
        videoComponent->stop();
}

void VideoPlayerComponent::seek (float seconds)
{
    if (videoComponent->isVideoOpen())
        videoComponent->setPlayPosition (seconds);

    // The kernel is moved even when no video is open, so the music can be positioned without one.
    // Slider changes and section double-clicks both arrive here, which keeps sound and picture at
    // the same time.
    if (kernel != nullptr)
        kernel->setPlayPosition (seconds);
}

void VideoPlayerComponent::removeSectionRequested (SectionView* view, bool askFirst)
{
    delegate->removeSectionRequested (view, askFirst);
}

void VideoPlayerComponent::sectionsChanged (bool moved)
{
    delegate->sectionsChanged (moved);
}

void VideoPlayerComponent::sectionAdded()
{
    delegate->sectionCountChanged (true);
}

void VideoPlayerComponent::sectionClicked (SectionView* view)
{
    // The debug view takes the section first: the page's reaction may
    // rebuild the lanes, and the box with them.
    debugView.setSection (view != nullptr ? view->section : nullptr);
    delegate->sectionClicked (view);
}

void VideoPlayerComponent::sectionDoubleClicked (SectionView* view)
{
    // An infinite tempo is refused too, because 60 / tempo would be 0 and the seek would jump to
    // the start.
    if (view == nullptr || view->section == nullptr || ! (tempo > 0.0) || ! std::isfinite (tempo))
        return;

    // Converts beats to seconds: at 100 bpm a beat lasts 0.6 s, so a section at beat 10 seeks to 6
    // s. The double-click is handled here and not passed to the delegate.
    seek ((float) (view->section->scoreTime.toBeats() * (60.0 / tempo)));
}

void VideoPlayerComponent::volumeButtonClicked (int track, juce::Component* button)
{
    delegate->volumeButtonClicked (track, button);
}

void VideoPlayerComponent::importVideoClicked()
{
    delegate->importVideoRequested();
}

void VideoPlayerComponent::changeVevirAzidavavClicked()
{
    delegate->vevirAzidavavRequested();
}
