// The renderer against a plain event-by-event render written out here: each
// event built in a buffer of its own (read, resample, gain, loop passes,
// fade), cut at the song's end and added into the track, then the track
// normalised by its largest magnitude and its last two beats faded. Scores of
// many overlapping events over files of several rates, channel counts and
// formats must come out the same to the last bit, wherever the events fall
// against the renderer's internal blocks.

#include "model/catalogue/Package.h"
#include "model/project/Score.h"
#include "model/audio/Song.h"
#include "model/audio/VectorOperations.h"

#include "platform/audio/AudioFormats.h"

#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <ostream>

namespace
{
using Channels = std::vector<std::vector<float>>;

// Beats become sample positions by rounding down, so at 120 bpm and 44100 Hz one beat is 22050,
// and at 113 bpm and 48000 Hz it is 25486 (from 25486.7).
int position (double beats, double bpm, double rate)
{
    const auto p = std::floor (beats * (60.0 / bpm) * rate);
    // Negative positions become 0, and large ones are capped before the cast, because converting a
    // double beyond the range of int is undefined.
    return p > 0.0 ? static_cast<int> (std::min (p, 2147483647.0)) : 0;
}

/** The event's samples at the song's rate, gain applied; empty when unreadable. */
Channels resampledEvent (const Sample& sample, double rate)
{
    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (juce::File (sample.localPath)));

    if (reader == nullptr)
        return {};

    // The length comes from the catalogue's record, not from the file. A record of 50000 samples
    // over a file of 20000 still gives an event of 50000 at the same rate. A sample of 30000 at
    // 22050 Hz becomes 60000 at 44100 Hz.
    const auto n = static_cast<int> (std::max<int64_t> (0, sample.lengthInSamples));
    const auto m = sample.sampleRate > 0.0 && n > 0 ? static_cast<int> (std::floor (n * (rate / sample.sampleRate))) : 0;
    Channels source (2, std::vector<float> (static_cast<size_t> (std::max (n, 1)), 0.0f));
    Channels result (2, std::vector<float> (static_cast<size_t> (m), 0.0f));

    // Two channels without samples are not the same as no channels: the caller skips the event
    // only for the latter.
    if (m == 0)
        return result;

    float* destinations[] = { source[0].data(), source[1].data() };
    reader->read (destinations, 2, 0, n);

    std::vector<float> positions (static_cast<size_t> (m));
    // The step is rounded to float twice, once for the sample's rate and once for the quotient.
    // Computing it in one precision could move positions by a last bit and break the exact
    // comparison.
    vectorRamp (0.0f, static_cast<float> (static_cast<double> (static_cast<float> (sample.sampleRate)) / rate), positions.data(), m);

    for (int c = 0; c < 2; ++c)
    {
        linearInterpolate (positions.data(), source[static_cast<size_t> (c)].data(), static_cast<uint64_t> (n),
                           result[static_cast<size_t> (c)].data(), static_cast<uint64_t> (m));
        vectorMultiplyByConstant (result[static_cast<size_t> (c)].data(), decibelsToGain (sample.gain),
                                  result[static_cast<size_t> (c)].data(), m);
    }

    return result;
}

/** (1 - i/n)^2 for i < count, as a squared ramp. */
std::vector<float> fadeCurve (int n, int count)
{
    // The slope follows n while count only limits how much of it is written. For n = 4 the full
    // curve is 1, 0.5625, 0.25, 0.0625: it ends just above zero. n must not be 0.
    std::vector<float> ramp (static_cast<size_t> (count));
    vectorRamp (1.0f, static_cast<float> (-1.0 / n), ramp.data(), count);
    vectorMultiply (ramp.data(), ramp.data(), ramp.data(), count);
    return ramp;
}

/** The samples of a test, resampled once. */
using ResampledSamples = std::map<const Sample*, Channels>;

// The order of the steps is part of the expected result, since float arithmetic rounds at each
// one. Regrouping the gain, fade, sum or division can change last bits even where the formula
// stays equal.
Channels referenceRender (const Score& score, double bpm, double rate, int numChannels, int64_t length, ResampledSamples& resampled)
{
    Channels track (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (length), 0.0f));
    // Only the first two channels receive sound; further ones would stay at zero.
    const auto channels = std::min (numChannels, 2);

    for (const auto& event : score.events)
    {
        if (event.sample == nullptr)
            continue;

        const auto& sample = *event.sample;
        const auto start = position (event.start.toBeats(), bpm, rate);
        auto eventLength = position (event.length.toBeats(), bpm, rate);
        const auto loopIn = position (sample.loopIn.toBeats(), bpm, rate);
        const auto loopOut = position (sample.loopOut.toBeats(), bpm, rate);
        const auto fade = position (event.fadeOutTime.toBeats(), bpm, rate);
        auto known = resampled.find (&sample);

        // Resampling depends on the sample and the rate alone, so its result is kept under the
        // sample's address. One map must therefore serve a single rate, and the samples must stay
        // alive and unchanged while it is used.
        if (known == resampled.end())
            known = resampled.emplace (&sample, resampledEvent (sample, rate)).first;

        const auto& data = known->second;

        if (data.empty())
            continue;

        const auto m = static_cast<int> (data[0].size());
        // The buffer starts as silence over the event's whole length, so whatever the passes leave
        // unwritten stays silent.
        Channels buffer (2, std::vector<float> (static_cast<size_t> (eventLength), 0.0f));
        // The loop's end may lie beyond the sample. With 44100 samples and a loop end at six beats
        // of 22050, the first pass lasts 132300 samples, the last 88200 of them silent.
        const auto passEnd = loopOut > 0 ? loopOut : m;

        // The first pass plays from the sample's beginning, later ones from the loop's start. With
        // a loop from 22050 to 88200, an event of 176400 samples is filled by passes of 88200,
        // 66150 and 22050.
        for (int written = 0, pass = 0; written < eventLength; ++pass)
        {
            const auto passStart = pass == 0 ? 0 : loopIn;
            const auto count = std::max (0, std::min (std::max (0, passEnd - passStart), eventLength - written));

            // Reading stops at the sample's end, while the pass still takes its full count of time
            // below.
            for (int c = 0; c < channels && passStart < m; ++c)
                for (int i = 0; i < std::min (count, m - passStart); ++i)
                    buffer[static_cast<size_t> (c)][static_cast<size_t> (written + i)] += data[static_cast<size_t> (c)][static_cast<size_t> (passStart + i)];

            written += count;

            // A loop whose end lies before its start has an empty second pass. Without the check
            // for 0, written would no longer grow and the loop would not end.
            if (sample.sampleType != SampleType::loop || count == 0)
                break;
        }

        // The fade is placed by the event's full length, before the cut at the song's end, so a
        // cut event does not fade earlier. A fade longer than the event starts at its first sample
        // and breaks off: 3000 over an event of 1000 ends at a gain of about 0.44.
        if (fade > 0 && eventLength > 0)
        {
            const auto fadeStart = std::max (eventLength - fade, 0);
            const auto curve = fadeCurve (fade, std::min (fade, eventLength));

            for (auto& channel : buffer)
                for (size_t i = 0; i < curve.size(); ++i)
                    channel[static_cast<size_t> (fadeStart) + i] *= curve[i];
        }

        const auto wholeBeats = std::trunc (event.start.toBeats() + event.length.toBeats());
        const auto end = std::min<int64_t> (position (wholeBeats + (event.start.offset + event.length.offset), bpm, rate), length);

        // An event that starts at or after the end gives a difference of 0 or less and adds
        // nothing.
        if (start + eventLength > end)
            eventLength = static_cast<int> (std::max<int64_t> (0, end - start));

        // Events are added in the score's order. Float sums depend on that order, so going through
        // the events differently could change last bits.
        for (int c = 0; c < channels; ++c)
            vectorAdd (track[static_cast<size_t> (c)].data() + start, buffer[static_cast<size_t> (c)].data(),
                       track[static_cast<size_t> (c)].data() + start, eventLength);
    }

    float largest = 0.0f;

    for (int c = 0; c < channels; ++c)
        for (auto x : track[static_cast<size_t> (c)])
            largest = std::max ({ largest, x, -x });

    // A silent track is left alone, as there is nothing to divide by. Dividing makes the largest
    // sample exactly 1, which multiplying by a rounded reciprocal would not guarantee.
    if (largest > 0.0f)
        for (auto& channel : track)
            for (auto& x : channel)
                x /= largest;

    // In a song shorter than two beats the fade is squeezed into the whole length and still runs
    // down fully, unlike an event's fade, which breaks off.
    const auto endFade = static_cast<int> (std::min<int64_t> (position (2.0, bpm, rate), length));

    if (endFade > 0)
    {
        const auto curve = fadeCurve (endFade, endFade);

        for (auto& channel : track)
            for (int i = 0; i < endFade; ++i)
                channel[static_cast<size_t> (length - endFade + i)] *= curve[static_cast<size_t> (i)];
    }

    return track;
}

/** Deterministic numbers for the test's scores and sounds. */
class Numbers
{
public:
    explicit Numbers (uint32_t seed) : state (seed) {}

    // The state wraps at 32 bits, as unsigned arithmetic does. The lowest eight bits are dropped
    // because they repeat after short periods in such a generator. A seed of 7 gives 4006077
    // first.
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    // Gives 0 to limit - 1; the limit must be above 0.
    int below (int limit)           { return static_cast<int> (next() % static_cast<uint32_t> (limit)); }
    float signedUnit()              { return static_cast<float> (next() % 2000001u) / 1000000.0f - 1.0f; }

private:
    uint32_t state;
};

// A row of the table in makeSounds, filled by position: a new field belongs at the end with a
// default, or every row has to change.
struct SoundFile
{
    const char* name;
    double rate;
    int channels;
    int bits;
    int64_t frames;
    SampleType type;
    float gain;
    int loopInBeats, loopOutBeats;
    int64_t recordedFrames;   ///< what the catalogue recorded; 0 for the file's own length
    bool sameInEveryChannel = false;
    double loopOutOffset = 0.0;   ///< in beats
};

struct ExactCase
{
    const char* name;
    double rate;
    int bpm;
    int channels;
    double seconds;
    uint32_t seed;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ExactCase.
// Without it, failures would show the case as raw bytes.
void PrintTo (const ExactCase& c, std::ostream* os)
{
    *os << c.name;
}

// makeSounds has to run before makeScore, which picks its events' samples from the ones made.
class SongExactRender : public testing::TestWithParam<ExactCase>
{
protected:
    void makeSounds()
    {
        const SoundFile files[] = {
            { "loop44.wav", 44100.0, 2, 32, 3 * 44100, SampleType::loop, -4.5f, 1, 4, 0 },
            { "loop32.wav", 32000.0, 2, 16, 2 * 32000 + 17, SampleType::loop, 2.0f, 0, 0, 0 },
            { "loopPast.wav", 44100.0, 2, 32, 44100, SampleType::loop, 0.0f, 1, 6, 0 },
            { "loopBackwards.wav", 44100.0, 2, 32, 2 * 44100, SampleType::loop, 0.0f, 3, 2, 0 },
            { "event48.wav", 48000.0, 1, 32, 48000 + 5, SampleType::event, -1.0f, 0, 0, 0 },
            { "event22.wav", 22050.0, 3, 16, 30000, SampleType::event, 0.0f, 0, 0, 0 },
            { "event44.wav", 44100.0, 2, 24, 70001, SampleType::event, 3.5f, 0, 0, 0 },
            { "recordedLonger.wav", 44100.0, 2, 32, 20000, SampleType::event, 0.0f, 0, 0, 50000 },
            { "dualMono44.wav", 44100.0, 2, 16, 3 * 44100, SampleType::loop, -2.0f, 2, 5, 0, true },
            { "dualMono22.wav", 22050.0, 2, 32, 40000, SampleType::event, 1.0f, 0, 0, 0, true },
            // Passes of a sample or two: thousands of them in every block.
            { "tinyLoop.wav", 44100.0, 2, 32, 44100, SampleType::loop, 0.0f, 1, 1, 0, false, 0.00007 },
        };

        for (const auto& file : files)
        {
            // Seeding with the frame count gives a file the same noise in every run.
            Numbers values (static_cast<uint32_t> (file.frames));
            const auto path = testsound::scratchFile (file.name);
            const auto sameInEveryChannel = file.sameInEveryChannel;
            ASSERT_TRUE (testsound::writeWav (path, file.rate, file.channels, file.frames,
                                              [&values, sameInEveryChannel] (int, int64_t i)
                                              {
                                                  // The first form depends on the frame alone, so all
                                                  // channels come out identical. The second draws a
                                                  // new number at each call, so channels differ.
                                                  return sameInEveryChannel ? 0.9f * std::sin (0.01f * static_cast<float> (i % 5000) * static_cast<float> (i % 7))
                                                                            : 0.9f * values.signedUnit();
                                              },
                                              file.bits));
            auto sample = testsound::sampleForFile (path, file.type, file.gain);
            sample->loopIn = scoreTimeFromBeats (file.loopInBeats);
            sample->loopOut = scoreTimeFromBeats (file.loopOutBeats);
            // Set after loopOut, which the assignment above replaces as a whole. At 120 bpm and
            // 44100 Hz the loop from 22050 to 22051.54 becomes a pass of one sample.
            sample->loopOut.offset = file.loopOutOffset;

            if (file.recordedFrames > 0)
                sample->lengthInSamples = file.recordedFrames;

            // The order of the table is relied on: the edits below pick samples by index and take
            // the last one for the tiny loop.
            samples.push_back (std::move (sample));
        }
    }

    /** Events spread over the song and a little past its end, overlapping,
        with fractional starts, lengths and fades; some without a sample. */
    void makeScore (double seconds, int bpm, uint32_t seed)
    {
        // All values come from one sequence, so adding or moving a draw changes every event after
        // it.
        Numbers numbers (seed);
        const auto beats = static_cast<int> (seconds * bpm / 60.0);

        for (int i = 0; i < 90; ++i)
        {
            ScoreEvent event;
            // Starts reach up to three beats past the whole beats of the song: 12.3 seconds at 120
            // bpm are 24 beats, so starts run from 0 to 27.
            event.start = scoreTimeFromBeats (numbers.below (beats + 4));
            event.start.offset = numbers.below (4) == 0 ? numbers.below (1000) / 1000.0 : 0.0;
            event.length = scoreTimeFromBeats (1 + numbers.below (16));
            event.length.offset = numbers.below (3) == 0 ? numbers.below (1000) / 1000.0 : 0.0;
            // Half of the fades are 0, the others up to 4.999 beats, which can exceed an event of
            // one beat.
            event.fadeOutTime.offset = numbers.below (2) == 0 ? numbers.below (5000) / 1000.0 : 0.0;
            // One value more than there are samples stands for an event without a sample.
            const auto which = numbers.below (static_cast<int> (samples.size()) + 1);
            event.sample = which < static_cast<int> (samples.size()) ? samples[static_cast<size_t> (which)].get() : nullptr;
            score.events.push_back (event);
        }
    }

    // Owns the samples; the score's events hold plain pointers to them.
    std::vector<std::unique_ptr<Sample>> samples;
    Score score;
};
} // namespace

/** Track 0 of the song against the plain render of the score, bit for bit. */
void expectReferenceRender (const Song& song, const Score& score, const ExactCase& c, ResampledSamples& resampled)
{
    const auto length = static_cast<int64_t> (song.getLength());
    ASSERT_GT (length, 0);
    const auto expected = referenceRender (score, c.bpm, c.rate, c.channels, length, resampled);

    for (int ch = 0; ch < c.channels; ++ch)
    {
        const auto* rendered = song.getTrack (0).getChannel (static_cast<uint64_t> (ch));
        const auto& wanted = expected[static_cast<size_t> (ch)];
        int64_t wrong = 0, first = -1;

        for (int64_t i = 0; i < length; ++i)
        {
            // Comparing bytes tells 0.0 from -0.0, which == would take as equal.
            if (std::memcmp (rendered + i, wanted.data() + i, sizeof (float)) != 0)
            {
                first = first < 0 ? i : first;
                ++wrong;
            }
        }

        EXPECT_EQ (wrong, 0) << "channel " << ch << ", first at " << first << ": "
                             << (first >= 0 ? rendered[first] : 0.0f) << " instead of "
                             << (first >= 0 ? wanted[static_cast<size_t> (first)] : 0.0f);
    }
}

TEST_P (SongExactRender, EveryEventInPlaceBitForBit)
{
    const auto& c = GetParam();
    makeSounds();
    makeScore (c.seconds, c.bpm, c.seed);

    Package package;
    package.tempo = c.bpm;
    testsound::RecordingSongDelegate delegate;
    Song song (&delegate);
    song.setFormat (static_cast<uint64_t> (c.channels), c.rate);
    song.generate (package, c.seconds, {}, &score, 0, false);

    const auto length = static_cast<int64_t> (song.getLength());
    ASSERT_GT (length, 0);
    float peak = 0.0f;

    for (int ch = 0; ch < c.channels; ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (song.getTrack (0).getChannel (static_cast<uint64_t> (ch)), static_cast<int> (length));
        peak = std::max ({ peak, range.getEnd(), -range.getStart() });
    }

    // Normalised to 1, unless the loudest sample fell into the end's fade.
    EXPECT_LE (peak, 1.0f);
    EXPECT_GT (peak, 0.5f);

    ResampledSamples resampled;
    expectReferenceRender (song, score, c, resampled);
}

// Renders after edits reuse what the last render wrote where a block's
// events are the same: each edit below, made on the song of the one before,
// must still give the plain render of the edited score.
TEST_P (SongExactRender, EditedScoresRenderedAgainBitForBit)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "One thread only; under the thread checker the plain renders take minutes";
#endif

    // A shorter song than the case's: it is rendered once for every edit.
    auto c = GetParam();
    c.seconds = std::min (c.seconds, 6.1);
    makeSounds();
    makeScore (c.seconds, c.bpm, c.seed);

    // Loops of a sample or two make too many pieces to keep between renders;
    // events of at most six beats keep the plain render quick.
    for (auto& event : score.events)
    {
        if (event.sample == samples.back().get())
            event.sample = samples.front().get();

        // The whole length is replaced, its fractional part included.
        if (event.length.toBeats() > 6.0)
            event.length = scoreTimeFromBeats (6);
    }

    Package package;
    package.tempo = c.bpm;
    testsound::RecordingSongDelegate delegate;
    Song song (&delegate);
    song.setFormat (static_cast<uint64_t> (c.channels), c.rate);
    song.generate (package, c.seconds, {}, &score, 0, false);

    // Taken after the trimming above, so restoring it brings back neither tiny loops nor long
    // events.
    const auto original = score.events;
    const auto middle = original.size() / 2;
    std::vector<ScoreEvent> stack;

    struct Edit
    {
        const char* name;
        std::function<void()> apply;
    };

    // Edits build on each other, so their order matters. The shorter length, for example, stays in
    // force for the ones after it.
    const Edit edits[] = {
        { "nothing changed", [] {} },
        { "one event a beat later", [&] { score.events[middle].start.offset += 1.0; } },
        { "one event with another sample", [&] { score.events[middle + 1].sample = samples[4].get(); } },
        { "one event with a longer fade", [&] { score.events[middle + 2].fadeOutTime.offset += 0.75; } },
        { "one event shorter", [&] { score.events[3].length = scoreTimeFromBeats (1); } },
        { "one event removed", [&] { score.events.erase (score.events.begin() + 5); } },
        { "a louder peak: one event stacked eight times",
          [&] {
              // An event before the middle was removed by the previous edit, so this index now
              // holds the one that followed the middle. Eight equal events raise the peak, which
              // changes the divisor for the whole track.
              auto loud = score.events[middle];
              loud.sample = samples[2].get();
              loud.start = scoreTimeFromBeats (4);
              stack.assign (8, loud);
              score.events.insert (score.events.end(), stack.begin(), stack.end());
          } },
        { "the stack a beat later",
          [&] {
              // The stack was appended, so it is the last events of the score. Its size is enough
              // to find it here and to remove it next.
              for (auto i = score.events.size() - stack.size(); i < score.events.size(); ++i)
                  score.events[i].start.offset += 1.0;
          } },
        { "a quieter peak: the stack removed", [&] { score.events.resize (score.events.size() - stack.size()); } },
        { "the score as it was", [&] { score.events = original; } },
        { "events in another order", [&] { std::reverse (score.events.begin(), score.events.end()); } },
        { "a shorter song", [&] { song.setLength (c.seconds - 1.3); } },
        { "no events", [&] { score.events.clear(); } },
        { "the score as it was again", [&] { score.events = original; } },
    };

    ResampledSamples resampled;

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        edit.apply();
        // No score is passed here: the song still refers to the one given to generate, so edits
        // must change that object in place.
        song.renderScore (0);
        expectReferenceRender (song, score, c, resampled);

        // Later edits start from this state, so going on would mostly repeat the same failure.
        if (HasFailure())
            return;
    }
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (Scores, SongExactRender,
                          testing::Values (ExactCase { "stereo44100", 44100.0, 120, 2, 12.3, 7u },
                                           ExactCase { "stereo48000", 48000.0, 113, 2, 9.05, 11u },
                                           ExactCase { "mono44100", 44100.0, 97, 1, 7.7, 23u }),
                          [] (const testing::TestParamInfo<ExactCase>& param) { return std::string (param.param.name); });
