#pragma once

#include <cstdint>
#include <vector>

/**
    The small synthesizer behind the generated test catalogue: drum hits,
    pitched notes of a few timbres and noise effects, mixed into mono sample
    buffers. Everything is deterministic: noise comes from a fixed-seed
    generator, so the same calls give the same samples on every run.

    Positions are in sample frames; pitches are MIDI note numbers; gains are
    linear. Any thread; one SoundBuffer per thread.
*/

/** The instrument colours a note can have. */
enum class Timbre
{
    bass,       ///< round bass with a little bite
    piano,      ///< decaying harmonics
    pad,        ///< slow, detuned strings
    pluck,      ///< plucked string (guitar)
    lead,       ///< square-ish synth with vibrato
    flute,      ///< soft sine with breath
    bell        ///< inharmonic bell (brand motif)
};

/** A mono buffer being composed, with the onsets of what was added. */
class SoundBuffer
{
public:
    SoundBuffer (double sampleRate, int64_t lengthInFrames, uint32_t noiseSeed);

    double getSampleRate() const noexcept                { return rate; }
    int64_t getLength() const noexcept                   { return static_cast<int64_t> (data.size()); }
    const std::vector<float>& getData() const noexcept   { return data; }

    /** Onsets of the hits and notes added, sorted, without repeats. */
    std::vector<int64_t> getTransients() const;

    void addKick (int64_t start, float gain);
    void addSnare (int64_t start, float gain);
    void addHat (int64_t start, float gain, bool open);
    void addShaker (int64_t start, float gain);
    void addTom (int64_t start, float gain, double pitchHz);
    void addCrash (int64_t start, float gain, double decaySeconds);

    /** A note of the given length (it rings on a little past its end). */
    void addNote (int64_t start, int64_t length, int midiNote, Timbre timbre, float gain);

    /** A noise sweep with a rising tone over the range; rising or falling. */
    void addSweep (int64_t start, int64_t length, float gain, bool rising);

    /** A deep boom with a noise burst. */
    void addImpact (int64_t start, float gain);

    /** Scales the whole buffer so that its peak is the given level and fades
        the last few milliseconds to silence. */
    void normalise (float peak);

private:
    float noise();
    void addAt (int64_t index, float value);
    int64_t seconds (double s) const;

    double rate;
    std::vector<float> data;
    std::vector<int64_t> onsets;
    uint32_t state;
};

/** The frequency of a MIDI note (69 = 440 Hz). */
double midiToHz (double midiNote);
