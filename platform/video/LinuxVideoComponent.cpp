#include "LinuxVideoComponent.h"

#include "platform/threads/ThreadPriority.h"

#include <algorithm>

namespace
{
// Presentation ticks while playing: a frame is shown at most this late.
constexpr int presentationIntervalMs = 5;

// After the message thread was held up, a frame is still shown (late)
// unless the next one has been due for longer than this, in seconds: well
// under the delay at which a picture is seen to lag its sound.
constexpr double lateFrameAllowance = 0.04;

// Frames decoded and converted ahead: a second of video, so that a decode
// thread that a busy system holds back for a while still delivers in time;
// at most 96 MiB of them (a second of 1280 x 720, half a second of 1080p).
constexpr VideoDecodeThread::QueueDepth decodedAhead { 1.0, size_t { 96 } << 20, 8 };
} // namespace

LinuxVideoComponent::LinuxVideoComponent()
{
    setOpaque (true);
}

LinuxVideoComponent::~LinuxVideoComponent()
{
    presentationTimer.stop();
    decodeThread.reset();
    cancelPendingUpdate();
}

juce::Result LinuxVideoComponent::load (const juce::URL& newUrl)
{
    JUCE_ASSERT_MESSAGE_THREAD
    closeVideo();

    if (! newUrl.isLocalFile())
        return juce::Result::fail (fileNotFoundText);

    auto decoder = std::make_unique<VideoDecoder>();
    {
        // FFmpeg starts its decoding threads here; they keep the urgency
        // they start with, the decode thread's.
        const platform::ScopedUrgentThread urgent (VideoDecodeThread::urgency);
        if (auto opened = decoder->open (newUrl.getLocalFile()); opened.failed())
            return opened;
    }

    requestedPictureSize = fitPicture (decoder->getDisplaySize(), getLocalBounds()).withZeroOrigin();
    decoder->setImageFormat (juce::Image::RGB);
    decoder->setImageSize (requestedPictureSize);

    // The first picture is shown at once; a video without any frame still
    // opens, and its playback ends as soon as it starts.
    if (decoder->nextFrame())
    {
        currentFrame = decoder->getFrameImage();
        currentFrameTime = decoder->getFrameTime();
    }

    // juce::URL's copy assignment copies its empty post data with a null
    // memcpy (undefined behaviour); a copy moved in avoids it.
    url = juce::URL (newUrl);
    duration = decoder->getDuration();
    nativeSize = decoder->getDisplaySize();
    clock.setPosition (0.0, PlaybackClock::now());
    presentedFrames = currentFrame.isValid() ? 1 : 0;

    decodeThread = std::make_unique<VideoDecodeThread> (std::move (decoder), clock, [this] { triggerAsyncUpdate(); },
                                                        decodedAhead, lateFrameAllowance);

    repaint();
    return juce::Result::ok();
}

void LinuxVideoComponent::closeVideo()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const bool wasPlaying = playing;

    presentationTimer.stop();
    playing = false;
    clock.stop (PlaybackClock::now());
    clock.setPosition (0.0, PlaybackClock::now());

    decodeThread.reset();
    cancelPendingUpdate();

    url = {};
    duration = 0.0;
    nativeSize = {};
    requestedPictureSize = {};
    currentFrame = {};
    currentFrameTime = -1.0;
    awaitingSeekFrame = false;
    presentedFrames = 0;
    repaint();

    if (wasPlaying)
        report (&VideoBackend::onPlaybackStopped);
}

bool LinuxVideoComponent::isVideoOpen() const
{
    return decodeThread != nullptr;
}

juce::URL LinuxVideoComponent::getVideoURL() const
{
    return url;
}

double LinuxVideoComponent::getVideoDuration() const
{
    return duration;
}

juce::Rectangle<int> LinuxVideoComponent::getVideoNativeSize() const
{
    return nativeSize;
}

void LinuxVideoComponent::play()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isVideoOpen() || playing)
        return;

    playing = true;
    clock.start (PlaybackClock::now());
    presentationTimer.start (presentationIntervalMs);
    report (&VideoBackend::onPlaybackStarted);
}

void LinuxVideoComponent::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! playing)
        return;

    playing = false;
    presentationTimer.stop();
    clock.stop (PlaybackClock::now());
    report (&VideoBackend::onPlaybackStopped);
}

bool LinuxVideoComponent::isPlaying() const
{
    return playing;
}

void LinuxVideoComponent::setPlayPosition (double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isVideoOpen())
        return;

    auto target = std::max (0.0, std::isfinite (seconds) ? seconds : 0.0);
    if (duration > 0.0)
        target = std::min (target, duration);

    clock.setPosition (target, PlaybackClock::now());
    awaitingSeekFrame = true;
    decodeThread->seek (target);
}

double LinuxVideoComponent::getPlayPosition() const
{
    if (! isVideoOpen())
        return 0.0;

    const auto position = clock.getPosition (PlaybackClock::now());
    return duration > 0.0 ? juce::jlimit (0.0, duration, position) : std::max (0.0, position);
}

void LinuxVideoComponent::setAudioVolume (float newVolume)
{
    audioVolume = newVolume;
}

float LinuxVideoComponent::getAudioVolume() const
{
    return audioVolume;
}

bool LinuxVideoComponent::isDecodedAhead() const
{
    return decodeThread != nullptr && decodeThread->isFilled();
}

int LinuxVideoComponent::getDroppedFrameCount() const
{
    return decodeThread != nullptr ? decodeThread->getDroppedFrameCount() : 0;
}

int LinuxVideoComponent::getSkippedLateFrameCount() const
{
    return decodeThread != nullptr ? decodeThread->getSkippedLateFrameCount() : 0;
}

//==============================================================================
juce::Rectangle<int> LinuxVideoComponent::fitPicture (juce::Rectangle<int> native, juce::Rectangle<int> bounds)
{
    if (native.isEmpty() || bounds.isEmpty())
        return {};

    const auto scale = std::min (bounds.getWidth() / static_cast<double> (native.getWidth()),
                                 bounds.getHeight() / static_cast<double> (native.getHeight()));
    const auto width = juce::jlimit (1, bounds.getWidth(), juce::roundToInt (native.getWidth() * scale));
    const auto height = juce::jlimit (1, bounds.getHeight(), juce::roundToInt (native.getHeight() * scale));

    return { bounds.getX() + (bounds.getWidth() - width) / 2, bounds.getY() + (bounds.getHeight() - height) / 2,
             width, height };
}

void LinuxVideoComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    const auto area = fitPicture (nativeSize, getLocalBounds());

    if (! currentFrame.isValid() || area.isEmpty())
    {
        g.fillAll();
        return;
    }

    // The picture is opaque: only the bars around it are filled.
    juce::RectangleList<int> bars (getLocalBounds());
    bars.subtract (area);
    g.fillRectList (bars);

    if (currentFrame.getBounds().getWidth() == area.getWidth() && currentFrame.getBounds().getHeight() == area.getHeight())
        g.drawImageAt (currentFrame, area.getX(), area.getY());
    else
        g.drawImage (currentFrame, area.toFloat());
}

void LinuxVideoComponent::resized()
{
    if (decodeThread == nullptr)
        return;

    const auto size = fitPicture (nativeSize, getLocalBounds()).withZeroOrigin();
    if (size == requestedPictureSize)
        return;

    requestedPictureSize = size;
    decodeThread->setImageSize (size);

    // Playing, the next frames come at the new size; paused, the picture on
    // screen is made again.
    if (! playing)
    {
        awaitingSeekFrame = true;
        decodeThread->seek (getPlayPosition());
    }
}

void LinuxVideoComponent::presentationTick()
{
    presentDueFrame();

    if (playing && decodeThread != nullptr)
    {
        // A damaged file's picture stops before the length it states; its
        // playback ends with its last frame.
        const auto pictureEnd = decodeThread->getEndTime();
        auto end = duration > 0.0 ? duration : pictureEnd;
        if (pictureEnd >= 0.0 && decodeThread->isCutShort())
            end = std::min (end, pictureEnd);

        if (end >= 0.0 && clock.getPosition (PlaybackClock::now()) >= end)
            finishAtEnd();
    }
}

void LinuxVideoComponent::handleAsyncUpdate()
{
    presentDueFrame();
}

void LinuxVideoComponent::presentDueFrame()
{
    if (decodeThread == nullptr)
        return;

    auto due = decodeThread->takeFrameDue (clock.getPosition (PlaybackClock::now()), awaitingSeekFrame);
    if (! due.has_value())
        return;

    currentFrame = std::move (due->image);
    currentFrameTime = due->time;
    awaitingSeekFrame = false;
    ++presentedFrames;
    repaint();
}

void LinuxVideoComponent::finishAtEnd()
{
    playing = false;
    presentationTimer.stop();
    clock.stop (PlaybackClock::now());
    setPlayPosition (0.0);
    report (&VideoBackend::onPlaybackStopped);
}

void LinuxVideoComponent::report (std::function<void()> VideoBackend::*callback)
{
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<LinuxVideoComponent> (this), callback]
                                     {
                                         if (auto* self = safeThis.getComponent())
                                             if (auto& function = self->*callback)
                                                 function();
                                     });
}
