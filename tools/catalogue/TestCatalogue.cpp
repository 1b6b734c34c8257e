/*
 * Synthesizes three music packages and one effect pack from fixed tables and writes them as audio
 * files, PNG covers and two JSON files. writeTestCatalogue walks packageDesigns and, within each
 * package, sampleDesigns; a Composer turns a design into a SoundBuffer at the wanted tempo and
 * sample rate, writeAudio saves it, and its onsets go into the catalogue entry. The entries gather
 * in two json values that are written last, after the audio and covers. Addresses carry a
 * placeholder that replaceCatalogueBaseUrl later swaps for a real base URL. Tables and noise seeds
 * are fixed, so editing a row or a seed changes the generated files.
 */
#include "TestCatalogue.h"

#include "CatalogueSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace
{
using nlohmann::json;


struct Chord
{
    int root;       ///< MIDI note
    bool minor;
};

struct PackageDesign
{
    // Must be unique: it names the package's folder, and sample ids and noise seeds are derived
    // from it.
    int id;
    const char* name;
    const char* brand;
    // Beats per minute. Besides setting the timing it selects variations: snares adds a hit above
    // 125 and hats opens the last one at exactly 120.
    int tempo;
    int keyRoot;                    ///< MIDI note of the key's tonic
    bool minorKey;
    Chord chords[2];                ///< one chord a bar, two-bar progression
    std::vector<double> kicks;      ///< kick beats within a bar
    const char* tags;
    const char* isrc;
    const char* themeType;          ///< loop sub-type of the package's themes
    bool climaxTheme;               ///< a second theme for the climax parts
    juce::uint32 coverTop, coverBottom;
};

// The table is a function-local static, so references into it stay valid for the rest of the
// program; Composer relies on that, as it keeps a reference to its design.
const std::vector<PackageDesign>& packageDesigns()
{
    static const std::vector<PackageDesign> designs {
        { 1, "Sunrise Drive", "Tessaline", 90, 60, false, { { 60, false }, { 57, true } }, { 0.0, 2.0, 2.5 },
          "Pop;Happy;Travel;Piano", "XX-VLM-24-00001", "chords", true, 0xffe8833a, 0xff3a1f6b },
        { 2, "City Lights", "Orbis", 120, 57, true, { { 57, true }, { 53, false } }, { 0.0, 1.0, 2.0, 3.0 },
          "Electronic;Energetic;Sport;Synth", "XX-VLM-24-00002", "chords", false, 0xff2bd1c4, 0xff101a4a },
        { 3, "Night Run", "Tessaline", 128, 52, true, { { 52, true }, { 48, false } }, { 0.0, 0.75, 2.5 },
          "Hip Hop;Dark;Corporate;Guitar;Night", "XX-VLM-24-00003", "melody", false, 0xff8a2be2, 0xff0c0d16 },
    };
    return designs;
}

// Every value needs a case in Composer::compose. The switch there has no default, so a value
// without a case would add nothing to the buffer.
enum class Sound
{
    kick, snare, hats, shaker, kickDrive, bass, bassDrop, piano, strings, guitar, lead, flute,
    theme, themeChorus, crash, riser, riserHit, fill, phrase, signature
};

struct SampleDesign
{
    // Keep it unique and below 100, or ids of neighbouring packages would meet; it also feeds the
    // noise seed, where 900 and 901 are taken by the logo and the preview.
    int number;             ///< the sample id is package id * 100 + number
    const char* file;
    const char* type;
    const char* subType;    ///< null: the package's theme type
    const char* instruments;
    const char* parts;
    Sound sound;
    // In beats, so the length in frames depends on the package's tempo and the file's rate. It may
    // exceed the repeated part: the bass takes 6 beats for a 4-beat loop and its tail.
    double beats;           ///< length of the file
    // Loop points count bars of four beats, as text; empty means none is given. The lead's "1.0"
    // is therefore beat 4, where its main line starts.
    const char* loopIn;
    const char* loopOut;
    // Also in bars: "1.0" is beat 4 and has to agree with the hit beat that compose passes to
    // riserWithHit.
    const char* riserPoint; ///< null: no riser point
    int gain;               ///< dB
    bool isTheme;
    double sampleRate;      ///< Hz of the file
};

const std::vector<SampleDesign>& sampleDesigns()
{
    // Mostly FLAC, which keeps the catalogue small; a few WAV files; drums
    // and effects at 22050 Hz, tonal loops at 16000 Hz, one event at 44100 Hz,
    // so that every reader resamples.
    static const std::vector<SampleDesign> designs {
        { 1, "kick.wav", "loop", "drums", "kick", "", Sound::kick, 4, "", "", nullptr, 0, false, 16000 },
        { 2, "snare.flac", "loop", "drums", "snare", "", Sound::snare, 4, "", "", nullptr, 0, false, 22050 },
        { 3, "hats.flac", "loop", "drums", "hat", "", Sound::hats, 4, "", "", nullptr, -3, false, 22050 },
        { 4, "shaker.flac", "loop", "drums", "percussion", "", Sound::shaker, 4, "", "", nullptr, -4, false, 22050 },
        { 5, "kick_drive.flac", "loop", "drums", "kick;808", "chorus;drop", Sound::kickDrive, 4, "", "", nullptr, 0, false, 22050 },
        { 6, "bass.flac", "loop", "bassLine", "bass", "", Sound::bass, 6, "", "1.0", nullptr, 0, false, 16000 },
        { 7, "bass_drop.flac", "loop", "bassLine", "bass", "chorus;drop", Sound::bassDrop, 4, "", "", nullptr, -1, false, 16000 },
        { 8, "piano.flac", "loop", "chords", "piano", "", Sound::piano, 4, "", "", nullptr, -2, false, 16000 },
        { 9, "strings.flac", "loop", "chords", "strings", "", Sound::strings, 4, "", "", nullptr, -4, false, 16000 },
        { 10, "guitar.flac", "loop", "chords", "guitar", "", Sound::guitar, 4, "", "", nullptr, -3, false, 16000 },
        { 11, "lead.flac", "loop", "melody", "synth", "verse;bridge;chorus;drop", Sound::lead, 8, "1.0", "2.0", nullptr, -2, false, 16000 },
        { 12, "flute.flac", "loop", "melody", "woodwinds", "intro;outro;verse", Sound::flute, 4, "", "", nullptr, -3, false, 16000 },
        { 13, "theme.flac", "loop", nullptr, "theme", "", Sound::theme, 4, "", "", nullptr, -1, true, 16000 },
        { 14, "theme_chorus.flac", "loop", nullptr, "theme", "chorus;drop", Sound::themeChorus, 4, "", "", nullptr, -1, true, 16000 },
        { 20, "crash.flac", "event", "crash", "cymbal", "", Sound::crash, 2, "", "", nullptr, -3, false, 22050 },
        { 21, "riser.wav", "event", "riser", "fx", "", Sound::riser, 4, "", "", nullptr, -2, false, 16000 },
        { 22, "riser_hit.flac", "event", "riser", "fx", "", Sound::riserHit, 6, "", "", "1.0", -2, false, 22050 },
        { 23, "fill.wav", "event", "fill", "tom;snare", "", Sound::fill, 2, "", "", nullptr, 0, false, 16000 },
        { 24, "phrase.flac", "event", "phrase", "synth", "", Sound::phrase, 4, "", "", nullptr, -2, false, 16000 },
        { 25, "signature.flac", "event", "sonicSignature", "synth", "", Sound::signature, 3, "", "", nullptr, 0, false, 44100 },
    };
    return designs;
}

/** A note of a melody: start and length in beats, degree of the key's
    pentatonic scale (5 degrees an octave). */
struct Step
{
    double beat;
    double length;
    int degree;
};

// These lines are built during static initialisation, so nothing may be composed from another
// source file's static initialiser. Beats count from the start of the line; melody adds the
// offset.
const std::vector<Step> leadIntro { { 0, 2, 2 }, { 2, 2, 1 } };
const std::vector<Step> leadMain { { 0, 0.5, 4 }, { 0.5, 0.5, 3 }, { 1, 1, 2 }, { 2, 0.5, 3 }, { 2.5, 0.5, 2 }, { 3, 1, 1 } };
const std::vector<Step> fluteLine { { 0, 1.5, 2 }, { 1.5, 0.5, 4 }, { 2, 2, 3 } };
const std::vector<Step> phraseLine { { 0, 0.5, 5 }, { 0.5, 0.5, 4 }, { 1, 0.5, 3 }, { 1.5, 0.5, 2 }, { 2, 2, 0 } };
const std::vector<Step> signatureLine { { 0, 0.5, 0 }, { 0.5, 0.5, 2 }, { 1, 0.5, 4 }, { 1.5, 1.5, 5 } };
const std::vector<Step> themeLine { { 0, 0.5, 0 }, { 0.5, 0.5, 2 }, { 1, 1, 4 }, { 2, 0.5, 3 }, { 2.5, 0.5, 2 }, { 3, 1, 1 } };

/** Composes the sounds of one package at its tempo, into buffers at one
    sample rate. The harmony is one bar long: the package's first chord for
    two beats, then its second. */
class Composer
{
public:
    // Keeps a reference to the design, which must outlive the composer. The tempo must not be
    // zero. At 90 beats per minute and 22050 Hz a beat is 22050 * 60 / 90 = 14700 frames.
    Composer (const PackageDesign& packageDesign, int tempo, double rate)
        : design (packageDesign), sampleRate (rate), framesPerBeat (rate * 60.0 / tempo)
    {
    }

    // Rounds to the nearest frame. Callers convert whole positions rather than adding up rounded
    // steps, so errors don't build up: at 90 beats per minute and 16000 Hz, beat 0.5 is frame 5333
    // and beat 1 is frame 10667, not 10666.
    int64_t frames (double beats) const   { return static_cast<int64_t> (std::llround (beats * framesPerBeat)); }

    // The seed fixes the buffer's noise, so the same sound, length and seed give the same samples.
    // The length is the caller's choice and should cover the pattern, as most patterns here have
    // fixed beats.
    SoundBuffer compose (Sound sound, double beats, uint32_t seed) const
    {
        SoundBuffer buffer (sampleRate, frames (beats), seed);

        switch (sound)
        {
            case Sound::kick:        drums (buffer, design.kicks); break;
            case Sound::snare:       snares (buffer); break;
            case Sound::hats:        hats (buffer); break;
            case Sound::shaker:      shaker (buffer); break;
            // A fixed pattern instead of the package's own kicks: four on the beat and one more on
            // the last eighth.
            case Sound::kickDrive:   drums (buffer, { 0.0, 1.0, 2.0, 3.0, 3.5 }); break;
            case Sound::bass:        bassLine (buffer, 1.0f, true); break;
            case Sound::bassDrop:    bassPulse (buffer); break;
            case Sound::piano:       piano (buffer, 0.5f); break;
            case Sound::strings:     strings (buffer); break;
            case Sound::guitar:      guitar (buffer); break;
            // Beats 0 to 4 hold the long lead-in notes and beats 4 to 8 the main line, which
            // matches the loop points 1.0 and 2.0 in sampleDesigns.
            case Sound::lead:        melody (buffer, leadIntro, 0, 12, Timbre::lead, 1.0f); melody (buffer, leadMain, 4, 12, Timbre::lead, 1.0f); break;
            case Sound::flute:       melody (buffer, fluteLine, 0, 12, Timbre::flute, 1.0f); break;
            case Sound::theme:       melody (buffer, themeLine, 0, 12, Timbre::bell, 1.0f); break;
            // The same line as the theme, an octave higher.
            case Sound::themeChorus: melody (buffer, themeLine, 0, 24, Timbre::bell, 1.0f); break;
            // Converts the file's length to seconds so that the decay spans it: 2 beats at 90
            // beats per minute last 1.33 seconds.
            case Sound::crash:       buffer.addCrash (0, 1.0f, beats * framesPerBeat / sampleRate); break;
            case Sound::riser:       buffer.addSweep (0, frames (beats), 1.0f, true); break;
            case Sound::riserHit:    riserWithHit (buffer, 4.0); break;
            case Sound::fill:        fill (buffer); break;
            case Sound::phrase:      melody (buffer, phraseLine, 0, 12, Timbre::lead, 1.0f); break;
            case Sound::signature:   melody (buffer, signatureLine, 0, 12, Timbre::bell, 1.0f); break;
        }

        // Has to come after everything is added, because it scales by the peak of the finished mix
        // and fades the end of the buffer.
        buffer.normalise (0.8f);
        return buffer;
    }

    /** The package's own sonic logo: a bell jingle over a deep hit. */
    SoundBuffer sonicLogo (uint32_t seed) const
    {
        SoundBuffer buffer (sampleRate, frames (4.0), seed);
        melody (buffer, signatureLine, 0, 12, Timbre::bell, 1.0f);
        // A single pad note on the key's tonic, starting with the last bell note at beat 1.5 and
        // lasting to the end of the buffer at beat 4. The impact falls on the same beat.
        melody (buffer, { { 1.5, 2.5, 0 } }, 0, 0, Timbre::pad, 0.4f);
        buffer.addImpact (frames (1.5), 0.6f);
        buffer.normalise (0.8f);
        return buffer;
    }

    /** Two bars of the package's band together. */
    SoundBuffer preview (uint32_t seed) const
    {
        SoundBuffer buffer (sampleRate, frames (8.0), seed);

        // Both bars play the same parts, the second shifted by 4 beats. Gains are lower than in
        // the single loops to balance the mix. The noisy hits share the buffer's one generator, so
        // reordering these calls can change the samples.
        for (int bar = 0; bar < 2; ++bar)
        {
            const auto offset = 4.0 * bar;
            drums (buffer, design.kicks, offset);
            snares (buffer, offset);
            hats (buffer, offset);
            // No tail here: the last bass note stops at the bar line instead of running into the
            // next bar.
            bassLine (buffer, 0.8f, false, offset);
            piano (buffer, 0.3f, offset);
            melody (buffer, leadMain, offset, 12, Timbre::lead, 0.35f);
        }

        buffer.normalise (0.8f);
        return buffer;
    }

    /** Effect sounds of the effect pack: 0 a falling whoosh, 1 an impact,
        2 an uplifter with its hit on beat 4. */
    SoundBuffer effect (int which, uint32_t seed) const
    {
        // Lengths in beats, indexed by which, so it must be 0, 1 or 2; it isn't checked. The third
        // is 6 beats to leave 2 beats for the hit to ring after beat 4.
        const double lengths[] = { 2.0, 3.0, 6.0 };
        SoundBuffer buffer (sampleRate, frames (lengths[which]), seed);

        if (which == 0)
            buffer.addSweep (0, frames (2.0), 1.0f, false);
        else if (which == 1)
            buffer.addImpact (0, 1.0f);
        else
            riserWithHit (buffer, 4.0);

        buffer.normalise (0.8f);
        return buffer;
    }

private:
    // Adds the beats first and rounds once, so a bar's offset brings no rounding error of its own.
    int64_t at (double offset, double beat) const   { return frames (offset + beat); }

    /** The chord sounding at a beat of the bar. */
    const Chord& chordAt (double beat) const   { return design.chords[beat < 2.0 ? 0 : 1]; }

    // Root, third, fifth and octave, in that order, which guitar relies on when it indexes them.
    // The beat is counted within the bar: below 2.0 it gives the first chord, from 2.0 on the
    // second. Root 57 minor gives 57, 60, 64 and 69.
    std::vector<int> chordTones (double beat) const
    {
        const auto& chord = chordAt (beat);
        return { chord.root, chord.root + (chord.minor ? 3 : 4), chord.root + 7, chord.root + 12 };
    }

    // Maps a degree to a MIDI note of the key's pentatonic scale; degrees may run past an octave
    // or below zero. With tonic 60 in major, degree 4 is 69 and degree 5 is 72.
    int scaleNote (int degree) const
    {
        static const int major[] = { 0, 2, 4, 7, 9 };
        static const int minor[] = { 0, 3, 5, 7, 10 };
        // Division rounds toward zero in C++, so negative degrees need their own formula to round
        // down. Degree -1 gives octave -1 and index 4, the note just below the tonic; degree -5
        // gives octave -1 and index 0.
        const auto octave = degree >= 0 ? degree / 5 : -((4 - degree) / 5);
        const auto index = static_cast<size_t> (degree - 5 * octave);
        return design.keyRoot + 12 * octave + (design.minorKey ? minor : major)[index];
    }

    void drums (SoundBuffer& buffer, const std::vector<double>& beats, double offset = 0.0) const
    {
        // The downbeat is accented. The exact comparison works because the beats come from
        // literals and are compared before the offset is added.
        for (const auto beat : beats)
            buffer.addKick (at (offset, beat), beat == 0.0 ? 1.0f : 0.8f);
    }

    void snares (SoundBuffer& buffer, double offset = 0.0) const
    {
        buffer.addSnare (at (offset, 1.0), 0.9f);
        buffer.addSnare (at (offset, 3.0), 0.9f);

        // Of the three packages only the one at 128 gets this quiet extra hit, a sixteenth before
        // the next bar.
        if (design.tempo > 125)
            buffer.addSnare (at (offset, 3.75), 0.3f);
    }

    void hats (SoundBuffer& buffer, double offset = 0.0) const
    {
        for (int eighth = 0; eighth < 8; ++eighth)
        {
            // The open hat falls on beat 3.5, in the package at 120 only.
            const auto open = design.tempo == 120 && eighth == 7;
            buffer.addHat (at (offset, 0.5 * eighth), eighth % 2 == 0 ? 0.9f : 0.55f, open);
        }
    }

    void shaker (SoundBuffer& buffer) const
    {
        // The accent is on the off-beat eighths: sixteenths 2, 6, 10 and 14, which are beats 0.5,
        // 1.5, 2.5 and 3.5.
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
            buffer.addShaker (at (0.0, 0.25 * sixteenth), sixteenth % 4 == 2 ? 1.0f : 0.45f);
    }

    void bassLine (SoundBuffer& buffer, float gain, bool withTail, double offset = 0.0) const
    {
        // With a tail, the last note rings on past the bar; the loop's end
        // point leaves that tail out of the repeats.
        for (int half = 0; half < 2; ++half)
        {
            // Each half bar plays the chord's root two octaves down, a short octave above it and
            // then the fifth. With root 60 the notes are 36, 48 and 43, at beats 0, 0.75 and 1 of
            // the half.
            const auto beat = 2.0 * half;
            const auto root = chordAt (beat).root - 24;
            buffer.addNote (at (offset, beat), frames (0.75), root, Timbre::bass, gain);
            buffer.addNote (at (offset, beat + 0.75), frames (0.25), root + 12, Timbre::bass, gain * 0.7f);
            // The tailed note starts at beat 3 and lasts 3 beats, to the end of the 6-beat file.
            buffer.addNote (at (offset, beat + 1.0), frames (half == 1 && withTail ? 3.0 : 1.0), root + 7, Timbre::bass, gain * 0.85f);
        }
    }

    void bassPulse (SoundBuffer& buffer) const
    {
        // Alternates root and octave on the eighths. Notes last 0.4 of the 0.5 beats between them,
        // which leaves a little gap for the pulse.
        for (int eighth = 0; eighth < 8; ++eighth)
            buffer.addNote (at (0.0, 0.5 * eighth), frames (0.4), chordAt (0.5 * eighth).root - 24 + (eighth % 2) * 12, Timbre::bass, 0.9f);
    }

    void piano (SoundBuffer& buffer, float gain, double offset = 0.0) const
    {
        // Only beat and length are used here; the degree stays 0. Stabs at 0 and 1.5 take the
        // first chord, those at 2 and 3.5 the second.
        const Step stabs[] = { { 0.0, 1.0, 0 }, { 1.5, 0.5, 0 }, { 2.0, 1.0, 0 }, { 3.5, 0.5, 0 } };

        for (const auto& stab : stabs)
            for (const auto note : chordTones (stab.beat))
                buffer.addNote (at (offset, stab.beat), frames (stab.length), note, Timbre::piano, gain);
    }

    void strings (SoundBuffer& buffer) const
    {
        for (const auto beat : { 0.0, 2.0 })
            for (const auto note : chordTones (beat))
                buffer.addNote (at (0.0, beat), frames (2.0), note - 12, Timbre::pad, 0.5f);
    }

    void guitar (SoundBuffer& buffer) const
    {
        // Indices into chordTones. Four eighths make one rising arpeggio of two beats, so it
        // starts again at the root exactly where the chord changes.
        const size_t pattern[] = { 0, 1, 2, 3 };

        for (int eighth = 0; eighth < 8; ++eighth)
        {
            const auto beat = 0.5 * eighth;
            buffer.addNote (at (0.0, beat), frames (0.5), chordTones (beat)[pattern[eighth % 4]], Timbre::pluck, 0.8f);
        }
    }

    // Transposition is in semitones, on top of the scale note. In package 2, with tonic 57 in
    // minor, degree 3 moved up by 12 is 57 + 7 + 12 = 76.
    void melody (SoundBuffer& buffer, const std::vector<Step>& steps, double offset, int transpose,
                 Timbre timbre, float gain) const
    {
        for (const auto& step : steps)
            buffer.addNote (at (offset, step.beat), frames (step.length), scaleNote (step.degree) + transpose, timbre, gain);
    }

    void riserWithHit (SoundBuffer& buffer, double hitBeat) const
    {
        buffer.addSweep (0, frames (hitBeat), 1.0f, true);
        buffer.addImpact (frames (hitBeat), 1.0f);
        // The crash decays over what is left of the buffer after the hit, so the buffer must be
        // longer than hitBeat. With 6 beats at 120 beats per minute and the hit on beat 4, that is
        // one second.
        buffer.addCrash (frames (hitBeat), 0.5f, static_cast<double> (buffer.getLength() - frames (hitBeat)) / sampleRate);
    }

    void fill (SoundBuffer& buffer) const
    {
        // Seven toms on the sixteenths from beat 0 to 1.5, falling from 220 to 130 Hz; the snare
        // takes the eighth and last sixteenth of the 2-beat fill.
        for (int sixteenth = 0; sixteenth < 7; ++sixteenth)
            buffer.addTom (frames (0.25 * sixteenth), 0.8f, 220.0 - 15.0 * sixteenth);

        buffer.addSnare (frames (1.75), 1.0f);
    }

    const PackageDesign& design;
    double sampleRate;
    double framesPerBeat;
};

// Saves the mono buffer as a 16-bit stereo file, creating its folder when needed. The extension
// chooses the format: FLAC for "flac", WAV for anything else.
juce::Result writeAudio (const juce::File& file, const SoundBuffer& sound)
{
    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("can't create " + file.getParentDirectory().getFullPathName());

    // A FileOutputStream on an existing file starts at its end, so an old file has to go first or
    // the new audio would be appended to it.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return juce::Result::fail ("can't write " + file.getFullPathName());

    const auto flac = file.hasFileExtension ("flac");
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flacFormat;
    juce::AudioFormat& format = flac ? static_cast<juce::AudioFormat&> (flacFormat) : wav;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sound.getSampleRate(), 2, 16, {}, flac ? 5 : 0));

    if (writer == nullptr)
        return juce::Result::fail ("no writer for " + file.getFullPathName());

    // Released only after the null check: without a writer the stream is still ours, and the
    // unique_ptr must delete it.
    stream.release(); // the writer owns it now

    // AudioBuffer takes int sizes. The longest file, the preview at 90 beats per minute, has 8 *
    // 14700 = 117600 frames.
    const auto length = static_cast<int> (sound.getLength());
    juce::AudioBuffer<float> stereo (2, length);

    for (int channel = 0; channel < 2; ++channel)
        stereo.copyFrom (channel, 0, sound.getData().data(), length);

    if (! writer->writeFromAudioSampleBuffer (stereo, 0, length))
        return juce::Result::fail ("can't write " + file.getFullPathName());

    return juce::Result::ok();
}

// Draws a vertical gradient between the two cover colours with a brighter disc on it, and saves it
// as PNG.
juce::Result writeCover (const juce::File& file, const PackageDesign& design)
{
    constexpr int size = 96;
    // A software image keeps its pixels in ordinary memory instead of the platform's native image
    // type.
    juce::Image image (juce::Image::RGB, size, size, true, juce::SoftwareImageType());
    const juce::Colour top (design.coverTop), bottom (design.coverBottom);

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // The disc's centre is near (59.5, 36.5), right of and above the middle; its squared
            // radius of about 553 makes it some 23.5 pixels wide from centre to edge.
            const auto dx = x - size * 0.62f, dy = y - size * 0.38f;
            const auto inDisc = dx * dx + dy * dy < size * size * 0.06f;
            // Dividing by size - 1 makes the first row exactly the top colour and the last row
            // exactly the bottom one.
            const auto colour = top.interpolatedWith (bottom, static_cast<float> (y) / (size - 1));
            image.setPixelAt (x, y, inDisc ? colour.brighter (0.6f) : colour);
        }

    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("can't create " + file.getParentDirectory().getFullPathName());

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (stream.failedToOpen() || ! png.writeImageToStream (image, stream))
        return juce::Result::fail ("can't write " + file.getFullPathName());

    return juce::Result::ok();
}

// The path is relative to the files folder and has no leading slash: "1/cover.png" becomes the
// placeholder followed by "files/1/cover.png".
std::string url (const std::string& relativePath)
{
    return std::string (catalogueBaseUrlPlaceholder) + "files/" + relativePath;
}

juce::Result writeJson (const juce::File& file, const json& value)
{
    // The explicit line feed keeps line endings the same on every platform, and json sorts object
    // keys, so the text doesn't depend on the order in which fields were added.
    if (! file.replaceWithText (value.dump (2) + "\n", false, false, "\n"))
        return juce::Result::fail ("can't write " + file.getFullPathName());

    return juce::Result::ok();
}

// Joins the onsets with semicolons: 0 and 8000 give "0;8000", no onsets an empty string. The
// numbers are frames at the file's own sample rate.
std::string transientsText (const std::vector<int64_t>& transients)
{
    std::string text;

    for (const auto t : transients)
        text += (text.empty() ? "" : ";") + std::to_string (t);

    return text;
}
} // namespace

// Stops at the first failure it checks and returns it; files written up to then stay in the
// folder.
juce::Result writeTestCatalogue (const juce::File& folder)
{
    const auto files = folder.getChildFile ("files");

    if (! files.createDirectory())
        return juce::Result::fail ("can't create " + files.getFullPathName());

    // The empty arrays are spelled out so that each key is an array from the start and push_back
    // has something to append to.
    json catalogue = { { "packages", json::array() }, { "samples", json::array() }, { "tagCollections", json::array() },
                       { "fxPacks", json::array() }, { "fxSamples", json::array() } };
    json assets = { { "packages", json::array() }, { "samples", json::array() }, { "fxSamples", json::array() } };

    for (const auto& design : packageDesigns())
    {
        const Composer composer (design, design.tempo, 16000.0);
        const Composer brightComposer (design, design.tempo, 22050.0);
        const auto folderName = std::to_string (design.id);
        const auto logoName = "sonic_logo_" + folderName + ".wav";

        catalogue["packages"].push_back ({
            { "id", design.id },
            { "name", design.name },
            { "brand", design.brand },
            { "tempo", design.tempo },
            { "introParts", "intro;outro" },
            { "climaxParts", "chorus;drop" },
            { "sonicLogo", logoName },
            { "preview", "preview.flac" },
            { "imageName", "cover.png" },
            { "isrc", design.isrc },
            { "state", true },
            { "tags", design.tags },
        });

        assets["packages"].push_back ({
            { "id", design.id },
            { "imageUrl", url (folderName + "/cover.png") },
            { "sonicLogoUrl", url (logoName) },
            { "previewUrl", url (folderName + "/preview.flac") },
        });

        // Gives each file its own noise: package 1 uses 1001 to 1025 for samples, 1900 for the
        // logo and 1901 for the preview. The effects start at 7000, clear of packages 1 to 3.
        const auto seedBase = static_cast<uint32_t> (design.id) * 1000u;

        // All three files are written while the list is being built, before the loop looks at the
        // first result, so a failed logo doesn't keep the cover from being tried.
        for (auto result : { writeAudio (files.getChildFile (logoName), composer.sonicLogo (seedBase + 900u)),
                             writeAudio (files.getChildFile (folderName + "/preview.flac"), brightComposer.preview (seedBase + 901u)),
                             writeCover (files.getChildFile (folderName + "/cover.png"), design) })
            if (result.failed())
                return result;

        for (const auto& sample : sampleDesigns())
        {
            // Only package 1 has the second theme; for the others neither a file nor an entry is
            // made.
            if (sample.sound == Sound::themeChorus && ! design.climaxTheme)
                continue;

            // For example, sample 6 of package 2 gets id 206.
            const auto id = design.id * 100 + sample.number;
            const auto relativePath = folderName + "/" + sample.file;
            // Frames per beat depend on the rate, so each sample needs a composer at its own
            // file's rate.
            const Composer sampleComposer (design, design.tempo, sample.sampleRate);
            const auto sound = sampleComposer.compose (sample.sound, sample.beats, seedBase + static_cast<uint32_t> (sample.number));

            if (auto result = writeAudio (files.getChildFile (relativePath), sound); result.failed())
                return result;

            // A missing riser point is written as JSON null, whereas missing loop points are empty
            // strings. The transients come from the composed buffer, so they match the file just
            // written.
            catalogue["samples"].push_back ({
                { "id", id },
                { "name", sample.file },
                { "type", sample.type },
                { "subType", sample.subType != nullptr ? sample.subType : design.themeType },
                { "package", design.id },
                { "loopIn", sample.loopIn },
                { "loopOut", sample.loopOut },
                { "riserPoint", sample.riserPoint != nullptr ? json (sample.riserPoint) : json() },
                { "gain", sample.gain },
                { "parts", sample.parts },
                { "instruments", sample.instruments },
                { "isTheme", sample.isTheme },
                { "transients", transientsText (sound.getTransients()) },
            });

            assets["samples"].push_back ({ { "id", id }, { "sampleUrl", url (relativePath) } });
        }
    }

    catalogue["tagCollections"] = json::array ({
        { { "id", 1 }, { "name", "Genre" }, { "tags", "Pop;Electronic;Hip Hop;Cinematic" } },
        { { "id", 2 }, { "name", "Mood" }, { "tags", "Happy;Energetic;Calm;Dark" } },
        { { "id", 3 }, { "name", "Use" }, { "tags", "Travel;Sport;Corporate" } },
        { { "id", 4 }, { "name", "Instruments" }, { "tags", "Piano;Guitar;Synth;Strings" } },
    });

    // The effect pack: a falling whoosh, an impact and an uplifter whose
    // riser point is its hit.
    constexpr int fxPackId = 7;
    // Effects use only the composer's timing, not the design's chords or key, so any package would
    // do here. The tempo has to equal the one stated in the pack's entry below.
    const Composer fxComposer (packageDesigns()[1], 120, 22050.0);
    catalogue["fxPacks"].push_back ({ { "id", fxPackId }, { "name", "Transitions" }, { "tempo", 120 }, { "state", true } });

    const struct
    {
        int id;
        const char* file;
        int gain;
        const char* riserPoint;
    } effects[] = { { 9001, "whoosh.wav", -3, nullptr }, { 9002, "impact.flac", 0, nullptr }, { 9003, "uplift.flac", -2, "1.0" } };

    // The index selects both the table row and the sound in Composer::effect, so the rows must
    // keep that order: whoosh, impact, uplift.
    for (int i = 0; i < 3; ++i)
    {
        const auto& effect = effects[i];
        const auto relativePath = "FX_" + std::to_string (fxPackId) + "/" + effect.file;

        if (auto result = writeAudio (files.getChildFile (relativePath), fxComposer.effect (i, 7000u + static_cast<uint32_t> (i))); result.failed())
            return result;

        catalogue["fxSamples"].push_back ({
            { "id", effect.id },
            { "name", effect.file },
            { "fxPack", fxPackId },
            { "gain", effect.gain },
            { "riserPoint", effect.riserPoint != nullptr ? json (effect.riserPoint) : json() },
        });
        assets["fxSamples"].push_back ({ { "id", effect.id }, { "sampleUrl", url (relativePath) } });
    }

    if (auto result = writeJson (folder.getChildFile ("catalogue.json"), catalogue); result.failed())
        return result;

    return writeJson (folder.getChildFile ("assets.json"), assets);
}

std::string replaceCatalogueBaseUrl (std::string text, const std::string& baseUrl)
{
    const std::string placeholder (catalogueBaseUrlPlaceholder);

    // The search goes on behind the inserted address, so a baseUrl that itself contains the
    // placeholder can't cause an endless loop.
    for (auto found = text.find (placeholder); found != std::string::npos; found = text.find (placeholder, found + baseUrl.size()))
        text.replace (found, placeholder.size(), baseUrl);

    return text;
}
