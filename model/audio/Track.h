#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

/** The gain law of the whole program: 10^(dB / 20), computed as
    exp (((dB + 100) - 100) * ln 10 / 20) with dB + 100 formed in single
    precision and the rest in double, rounded to float. No silence rule. */
float decibelsToGain (float decibels);

/** The gain a track plays at: 0 at -60 dB or less, else decibelsToGain. */
float playbackGainForDecibels (float decibels);

/**
    One multichannel float buffer of a Song: the generated music (track 0) or
    the video's own sound (track 1), with its own gain in dB and optionally
    the address of a project volume (dB) that is added to it in playback.

    A track owns its channel buffers. It never owns what its gain offset points
    at: that float belongs to the project and is written by the volume control
    on the message thread. The audio thread never reads it; it reads a copy
    that refreshGainOffset takes on the message thread.

    The channel buffers outlive a change of length when they are large
    enough: a shorter or equally long track keeps its memory (what lies past
    the new length goes back to the system), so a new song need not fault in
    fresh pages. A song that replaces another takes its buffers over
    (takeBuffersFrom).

    Threads: the buffers, length and format change only on the message thread
    under the owning AudioKernel's song lock; readBlock runs on the audio
    thread or an export thread under the same lock.
*/
class Track final
{
public:
    Track() = default;

    //==============================================================================
    /** Sets the channel count and rate and drops any content (length 0). */
    void setFormat (uint64_t channels, double rate);

    /** Gives every channel the new length (samples), all zeros: the
        buffers are kept when they are large enough (their pages released,
        so they cost memory again only once written), else made anew.
        @throws std::bad_alloc, leaving the track without buffers */
    void setLength (uint64_t newLength);

    /** The same for a caller that writes every sample of every channel
        before anyone reads the track: kept buffers keep their old content
        and their pages, so the writes cost no page faults. New buffers of
        a long track have their pages brought in on a few cores at once
        first (the first song of a session), as the system clears each new
        page on its first write, which costs more than the writing.
        @throws std::bad_alloc, leaving the track without buffers */
    void setLengthForOverwrite (uint64_t newLength);

    /** Takes the other track's channel buffers, when it has the same channel
        count and rate, to be reused by the next change of length; the other
        track is left without buffers (length 0). Any buffers of this track
        are freed first. */
    void takeBuffersFrom (Track& other);

    /** Zeroes every channel over the whole length. */
    void clear();

    /** Frees the channel buffers; the length becomes 0. */
    void freeBuffers();

    /** Samples per channel the buffers can hold without being made anew. */
    uint64_t getCapacity() const noexcept        { return capacity; }

    //==============================================================================
    /** The track's own gain in dB (track 0 of a Song plays at -3). */
    void setGain (float decibels)                { gain = decibels; }
    float getGain() const noexcept               { return gain; }

    /** Points the track at a project volume in dB (null for none) and takes
        its current value. Message thread. */
    void setGainOffset (const float* decibels);
    const float* getGainOffset() const noexcept  { return gainOffset; }

    /** Takes the current value of the project volume the track points at, for
        the audio thread to hear from its next block. Message thread. */
    void refreshGainOffset();

    /** The linear gain of a mix: the track's gain plus, in a live mix, its
        gain offset; 0 at -60 dB or less. */
    float getPlaybackGain (bool live) const;

    /** dst[j] = playback gain * channel[start + j] for the positions inside
        the track, 0 elsewhere (before 0, past the length, or a channel the
        track does not have), for j < count. */
    void readBlock (float* dst, int count, uint64_t channel, int64_t start, bool live) const;

    //==============================================================================
    uint64_t getLength() const noexcept          { return length; }
    uint64_t getNumChannels() const noexcept     { return numChannels; }
    double getSampleRate() const noexcept        { return sampleRate; }

    /** The channel buffers (getNumChannels() of them, getLength() samples
        each, each starting on a 64-byte boundary); null entries while the
        track has no buffers. */
    float* const* getChannels() noexcept                     { return pointers.data(); }
    const float* const* getChannels() const noexcept         { return pointers.data(); }

    /** One channel's buffer, or null for a channel the track does not have. */
    float* getChannel (uint64_t channel) noexcept;
    const float* getChannel (uint64_t channel) const noexcept;

private:
    //==============================================================================
    struct FreeBuffer
    {
        void operator() (float* buffer) const noexcept   { std::free (buffer); }
    };

    bool reuseBuffers (uint64_t newLength);
    void allocateBuffers (uint64_t newLength, bool touchAllPages);

    std::vector<std::unique_ptr<float, FreeBuffer>> buffers;
    std::vector<float*> pointers;
    uint64_t length = 0;
    uint64_t capacity = 0;
    uint64_t numChannels = 2;
    double sampleRate = 44100.0;
    float gain = 0.0f;
    const float* gainOffset = nullptr;
    std::atomic<float> liveGainOffset { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Track)
};
