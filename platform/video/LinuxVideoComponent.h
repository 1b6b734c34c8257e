#pragma once

#include "platform/threads/MessageThreadTimer.h"
#include "platform/video/PlaybackClock.h"
#include "platform/video/VideoBackend.h"
#include "platform/video/VideoDecodeThread.h"

#include <memory>

/**
    The video component of the Linux build, on FFmpeg: shows the picture of
    a video file (never its sound) fitted into its bounds with black bars,
    and plays it in real time.

    A VideoDecodeThread decodes and converts up to a second of frames ahead
    (at most 96 MiB of them), at a higher urgency than the rest of the
    program where the system allows it; a timer that wakes the message
    thread shows, at each tick, the newest frame due by the PlaybackClock,
    dropping frames rather than drifting when decoding is too slow.

    Playback ends at the video's length; a damaged file, whose picture stops
    before the length its index states, shows the frames there are and ends
    with its last one.

    The decode thread makes each frame at the size the picture takes on
    screen and in the window's opaque RGB format, so painting is a plain
    copy and the message thread never scales a picture during playback. A
    resize asks the decoder for the new size; until frames of that size
    arrive the picture on screen is drawn scaled. Paused, the picture is
    made again at the new size. (Pictures larger than the decoder's limits
    are drawn scaled up.)

    Threads: every public call, paint() and both callbacks run on the
    message thread. The decode thread touches only its VideoDecodeThread and
    the clock (which has a lock of its own), and asks for an update through
    the AsyncUpdater; it is stopped and joined before the video closes.
*/
class LinuxVideoComponent final
    : public VideoBackend
    , private juce::AsyncUpdater
{
public:
    LinuxVideoComponent();
    ~LinuxVideoComponent() override;

    juce::Result load (const juce::URL& url) override;
    void closeVideo() override;
    bool isVideoOpen() const override;
    juce::URL getVideoURL() const override;
    double getVideoDuration() const override;
    juce::Rectangle<int> getVideoNativeSize() const override;

    void play() override;
    void stop() override;
    bool isPlaying() const override;
    void setPlayPosition (double seconds) override;
    double getPlayPosition() const override;

    /** Kept and returned only: this component decodes no sound; the video's
        own sound is played elsewhere. */
    void setAudioVolume (float newVolume) override;
    float getAudioVolume() const override;

    /** The picture on screen, null without one. */
    juce::Image getCurrentFrame() const { return currentFrame; }

    /** The timeline position (seconds) of the picture on screen; negative
        without one. */
    double getCurrentFrameTime() const noexcept { return currentFrameTime; }

    /** True once the frames after the picture on screen are decoded as far
        ahead as the player keeps them (see VideoDecodeThread::isFilled), as
        they usually are by the time a user presses play. */
    bool isDecodedAhead() const;

    /** Frames shown since the video was loaded. */
    int getPresentedFrameCount() const noexcept { return presentedFrames; }

    /** Frames decoded since the video was loaded but never shown, because
        they were late. */
    int getDroppedFrameCount() const;

    /** Of the dropped frames, those the decoder skipped because it had
        fallen behind; the others were decoded in time but shown too late
        to be seen. */
    int getSkippedLateFrameCount() const;

    /** Where the picture goes inside a component of the given bounds:
        the native size scaled to fit and centred, in whole pixels; empty
        when either is empty. */
    static juce::Rectangle<int> fitPicture (juce::Rectangle<int> nativeSize, juce::Rectangle<int> bounds);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    //==============================================================================
    void presentationTick();
    void handleAsyncUpdate() override;

    void presentDueFrame();
    void finishAtEnd();
    void report (std::function<void()> VideoBackend::*callback);

    juce::URL url;
    double duration = 0.0;
    juce::Rectangle<int> nativeSize;
    float audioVolume = 1.0f;

    PlaybackClock clock;
    std::unique_ptr<VideoDecodeThread> decodeThread;
    bool playing = false;

    juce::Rectangle<int> requestedPictureSize;
    juce::Image currentFrame;
    double currentFrameTime = -1.0;
    bool awaitingSeekFrame = false;
    int presentedFrames = 0;

    // Wakes the message thread itself, so that a shared timer thread held
    // back on a busy machine cannot hold the picture back with it.
    platform::MessageThreadTimer presentationTimer { [this] { presentationTick(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinuxVideoComponent)
};
