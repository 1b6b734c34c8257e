#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the editor's video player asks of the component that shows its
    video: loading by URL, the transport and the two playback reports. The
    player holds one through this interface, so its tests can use a fake.

    Everything here is called on the message thread, and the two callbacks
    are called there too.
*/
class VideoBackend : public juce::Component
{
public:
    /** The texts a failed load() reports, besides FFmpeg's own. */
    static constexpr const char* fileNotFoundText = "File not found";
    static constexpr const char* folderText = "This is a folder, not a file";
    static constexpr const char* invalidFileFormatText = "Invalid file format";
    static constexpr const char* unsupportedStreamText = "Unsupported stream";

    ~VideoBackend() override = default;

    /** Closes any open video, then opens the one at `url` (a local file)
        and shows its first picture, paused at position 0. Synchronous. On
        failure nothing is open and the URL is empty. */
    virtual juce::Result load (const juce::URL& url) = 0;

    /** Closes the video; a playing video reports that it stopped. */
    virtual void closeVideo() = 0;

    virtual bool isVideoOpen() const = 0;

    /** The URL of the open video; empty when none is open. */
    virtual juce::URL getVideoURL() const = 0;

    /** The open video's length in seconds; 0 when none is open or when the
        file does not say. */
    virtual double getVideoDuration() const = 0;

    /** The size the picture is meant to be shown at; empty without video. */
    virtual juce::Rectangle<int> getVideoNativeSize() const = 0;

    /** Starts playback from the current position; reports onPlaybackStarted
        when it was not playing. Playback reaching the end pauses, moves back
        to 0 and reports onPlaybackStopped. */
    virtual void play() = 0;

    /** Pauses, keeping the position; reports onPlaybackStopped when it was
        playing. */
    virtual void stop() = 0;

    virtual bool isPlaying() const = 0;

    /** Moves to `seconds` (limited to the video's length), showing the frame
        on screen at that time. */
    virtual void setPlayPosition (double seconds) = 0;

    /** The position in seconds; 0 when no video is open. */
    virtual double getPlayPosition() const = 0;

    /** The volume of the video's own sound (0 to 1). */
    virtual void setAudioVolume (float newVolume) = 0;
    virtual float getAudioVolume() const = 0;

    /** Called on the message thread after playback started. */
    std::function<void()> onPlaybackStarted;

    /** Called on the message thread after playback stopped: by stop(), at
        the end of the video, or when a playing video is closed. */
    std::function<void()> onPlaybackStopped;
};
