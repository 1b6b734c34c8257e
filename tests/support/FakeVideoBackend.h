#pragma once

#include "platform/video/VideoBackend.h"

/**
    A VideoBackend that decodes nothing, for testing the components that
    hold one. The test chooses what the next load() returns and how long the
    video is; every call is recorded in `calls`; the playback reports are
    posted to the message thread as the real component posts them, and
    reachEnd() plays the end of the video. Message thread only.
*/
class FakeVideoBackend final : public VideoBackend
{
public:
    /** Returned by the next load() of any URL. */
    juce::Result nextLoadResult = juce::Result::ok();

    /** The duration a successful load() reports, in seconds. */
    double nextDuration = 2.0;

    /** "load <url>", "close", "play", "stop", "position <s>", "volume <v>". */
    juce::StringArray calls;

    juce::Result load (const juce::URL& newUrl) override
    {
        calls.add ("load " + newUrl.toString (false));
        closeQuietly();

        if (nextLoadResult.failed())
            return nextLoadResult;

        // juce::URL's copy assignment copies its empty post data with a null
        // memcpy (undefined behaviour); a copy moved in avoids it.
        url = juce::URL (newUrl);
        duration = nextDuration;
        return juce::Result::ok();
    }

    void closeVideo() override
    {
        calls.add ("close");
        closeQuietly();
    }

    bool isVideoOpen() const override { return ! url.isEmpty(); }
    juce::URL getVideoURL() const override { return url; }
    double getVideoDuration() const override { return duration; }
    juce::Rectangle<int> getVideoNativeSize() const override { return isVideoOpen() ? juce::Rectangle<int> (160, 120) : juce::Rectangle<int>(); }

    void play() override
    {
        calls.add ("play");
        if (isVideoOpen() && ! playing)
        {
            playing = true;
            post (&VideoBackend::onPlaybackStarted);
        }
    }

    void stop() override
    {
        calls.add ("stop");
        if (playing)
        {
            playing = false;
            post (&VideoBackend::onPlaybackStopped);
        }
    }

    bool isPlaying() const override { return playing; }

    void setPlayPosition (double seconds) override
    {
        calls.add ("position " + juce::String (seconds));
        if (isVideoOpen())
            position = juce::jlimit (0.0, duration, seconds);
    }

    double getPlayPosition() const override { return isVideoOpen() ? position : 0.0; }

    void setAudioVolume (float newVolume) override
    {
        calls.add ("volume " + juce::String (newVolume));
        volume = newVolume;
    }

    float getAudioVolume() const override { return volume; }

    /** What the real component does when playback passes the end: pause,
        back to 0, report stopped. */
    void reachEnd()
    {
        if (! playing)
            return;

        playing = false;
        position = 0.0;
        post (&VideoBackend::onPlaybackStopped);
    }

private:
    void closeQuietly()
    {
        if (playing)
            post (&VideoBackend::onPlaybackStopped);

        url = {};
        duration = position = 0.0;
        playing = false;
    }

    void post (std::function<void()> VideoBackend::*callback)
    {
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<FakeVideoBackend> (this), callback]
                                         {
                                             if (auto* self = safeThis.getComponent())
                                                 if (auto& function = self->*callback)
                                                     function();
                                         });
    }

    juce::URL url;
    double duration = 0.0, position = 0.0;
    float volume = 1.0f;
    bool playing = false;
};
