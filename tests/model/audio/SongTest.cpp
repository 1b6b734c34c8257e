// The offline renderer: events of a score rendered into track 0 from small
// WAV files written for each test (32-bit float files keep values exact), and
// the video's own sound loaded into track 1.

#include "model/catalogue/Package.h"
#include "model/project/Score.h"
#include "model/audio/Song.h"

#include "platform/audio/AudioFormats.h"

#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using testsound::Reports;

// At -60 dB and below, playback drops to 0 while the plain conversion still gives a small gain:
// -60 dB is 0.001 one way and 0 the other, and -59.9 dB still sounds. The exact check at 0 dB
// matters because the tests below compare rendered samples with EXPECT_EQ.
TEST (GainLaw, DecibelsToGainAndTheSilenceOfPlayback)
{
    struct Case
    {
        float decibels;
        float gain;
        float playback;
    };

    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f },
        { -6.0f, 0.501187f, 0.501187f },
        { -3.0f, 0.707946f, 0.707946f },
        { 6.0f, 1.995262f, 1.995262f },
        { -59.9f, 0.001012f, 0.001012f },
        { -60.0f, 0.001f, 0.0f },
        { -63.0f, 0.000708f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.decibels);
        EXPECT_NEAR (decibelsToGain (c.decibels), c.gain, 1.0e-6f);
        EXPECT_NEAR (playbackGainForDecibels (c.decibels), c.playback, 1.0e-6f);
    }

    EXPECT_EQ (decibelsToGain (0.0f), 1.0f);
}

namespace
{
using testsound::beat;
using testsound::testRate;
constexpr int testBpm = 120;
// A beat at 120 bpm lasts half a second, 4000 samples at 8000 Hz, so a bar is 16000.
constexpr int bar = 4 * beat;

/** (1 - i/N)^2 as the renderer works it out. */
float fadeGain (int i, int n)
{
    // The step is divided in double and rounded to float before it is multiplied by i. Another
    // order could round differently, and the tests compare the result exactly. Halfway, with i =
    // 4000 and n = 8000, r is about 0.5 and the gain about 0.25. n must not be 0.
    const auto r = 1.0f + static_cast<float> (-1.0 / n) * static_cast<float> (i);
    return r * r;
}

// Each position has its own value, exact in float because it is an integer below 2^24 divided by
// 2^20, so a wrong sample shows which position was read. Positions used here stay far below 2^20,
// which keeps the ramp under a pin's 1.0.
float ramp (int64_t i)
{
    return static_cast<float> (i) / 1048576.0f;
}

/** A song at 8000 Hz, 120 bpm, rendered from events the test places. */
class SongRender : public testing::Test
{
protected:
    void SetUp() override
    {
        package.tempo = testBpm;
        song.setFormat (2, testRate);
    }

    // Returns a pointer that the fixture owns, valid until the test ends. The value function gets
    // the channel and the frame index. fileRate goes into the file, so it can differ from the
    // song's rate.
    Sample* addSample (const juce::String& name, int64_t frames, const testsound::SampleValue& value,
                       SampleType type = SampleType::event, int channels = 2, double fileRate = testRate)
    {
        const auto file = testsound::scratchFile (name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE (testsound::writeWav (file, fileRate, channels, frames, value));
        samples.push_back (testsound::sampleForFile (file, type));
        return samples.back().get();
    }

    Sample* addDc (const juce::String& name, int64_t frames, float value)
    {
        return addSample (name, frames, [value] (int, int64_t) { return value; });
    }

    /** Times in beats; the fade goes into the offset, as the arranger writes it. */
    void addEvent (Sample* sample, int startBeat, double lengthBeats, double fadeBeats = 0.0)
    {
        ScoreEvent event;
        event.start = scoreTimeFromBeats (startBeat);
        // The length is split into whole beats and a fraction: 4.5 beats become 4 beats with an
        // offset of 0.5. The fade below is not split, so a fade of 4 beats is an offset of 4.0.
        event.length = scoreTimeFromBeats (static_cast<int> (lengthBeats));
        event.length.offset = lengthBeats - std::floor (lengthBeats);
        event.sample = sample;
        event.fadeOutTime.offset = fadeBeats;
        score.events.push_back (event);
    }

    /** A 1.0 event that makes the normalisation factor exactly 1. */
    void addPin (int startBeat)
    {
        // Without a pin the loudest sample is scaled to 1, so a 0.5 event would come out as 1.0
        // and the expected values could not be written as in the files.
        addEvent (addDc ("pin.wav", beat, 1.0f), startBeat, 1.0);
    }

    // historyEvent comes back as the second number of the delegate's report, which lets a test
    // tell which call caused it.
    void render (double seconds, int historyEvent = 0)
    {
        song.generate (package, seconds, {}, &score, historyEvent, false);
    }

    float at (int channel, int64_t index) const
    {
        return song.getTrack (0).getChannel (static_cast<uint64_t> (channel))[index];
    }

    // Declared before song, which takes its address, so that it is also destroyed after song.
    testsound::RecordingSongDelegate delegate;
    Song song { &delegate };
    Package package;
    Score score;
    // Owns what the events point to. The samples sit behind unique_ptr, so their addresses hold
    // while the vector grows, and tests that clear score.events between cases leave the old
    // samples alive.
    std::vector<std::unique_ptr<Sample>> samples;
};
} // namespace

// The event has no fade of its own, so the fade seen here is the song's. 0.5 is doubled to 1.0,
// and of the 24000 samples the last 8000 fall from 1 at i = 0 to (1/8000)^2 at i = 7999.
TEST_F (SongRender, DcEventIsNormalisedToOneAndItsLastTwoBeatsFadeOut)
{
    addEvent (addDc ("dc.wav", 6 * beat, 0.5f), 0, 6.0);
    render (3.0, 7);

    ASSERT_EQ (song.getLength(), 6u * beat);
    EXPECT_EQ (delegate.reports, (Reports { { 0, 7 } }));

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < 4 * beat; i += 997)
            ASSERT_EQ (at (ch, i), 1.0f) << i;

        for (int i : { 0, 1, 2, 1000, 4000, 7998, 7999 })
            EXPECT_EQ (at (ch, 4 * beat + i), fadeGain (i, 2 * beat)) << i;
    }
}

// The peak is 0 here, so scaling by its reciprocal would not give usable samples. The track must
// read as zeros and the report must still arrive.
TEST_F (SongRender, ScoreWithoutEventsStaysSilentAndStillReports)
{
    render (2.0, 4);

    EXPECT_EQ (delegate.reports, (Reports { { 0, 4 } }));
    const auto range = juce::FloatVectorOperations::findMinAndMax (song.getTrack (0).getChannel (0), static_cast<int> (song.getLength()));
    EXPECT_EQ (range.getStart(), 0.0f);
    EXPECT_EQ (range.getEnd(), 0.0f);
}

TEST_F (SongRender, NormalisesByTheLargestMagnitudeOfEitherSign)
{
    struct Case
    {
        float positive, negative;
    };

    // Asymmetric material: the loudest sample becomes exactly 1 in magnitude,
    // whatever its sign, and nothing passes full scale.
    const Case cases[] = { { 0.5f, -0.25f }, { 0.1f, -0.8f }, { 0.0f, -0.5f }, { 0.0f, 0.0f }, { 0.7f, -0.3f }, { 0.3f, -0.7f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.positive << " / " << c.negative);
        score.events.clear();
        delegate.reports.clear();
        addEvent (addDc ("up.wav", beat, c.positive), 0, 1.0);
        addEvent (addDc ("down.wav", beat, c.negative), 1, 1.0);
        // Two seconds are four beats. The events fill the first two and the song's end fade takes
        // the last two, so it does not touch the values checked.
        render (2.0);

        const auto largest = std::max (std::abs (c.positive), std::abs (c.negative));
        EXPECT_EQ (at (0, 100), largest > 0.0f ? c.positive / largest : 0.0f);
        EXPECT_EQ (at (1, beat + 100), largest > 0.0f ? c.negative / largest : 0.0f);

        const auto range = juce::FloatVectorOperations::findMinAndMax (song.getTrack (0).getChannel (0), static_cast<int> (song.getLength()));
        EXPECT_EQ (std::max (range.getEnd(), -range.getStart()), largest > 0.0f ? 1.0f : 0.0f);
    }
}

TEST_F (SongRender, LoopsRepeatFromLoopInToLoopOut)
{
    struct Case
    {
        // In bars: the loop 1 to 4 of a 6-bar sample plays bars 0 to 3, then 1 to 3 again and
        // again, so a later pass is shorter than the first.
        int loopInBars, loopOutBars, sampleBars, eventBars;
    };

    // loopOut 0 stands for the end of the data; a loopOut past the data leaves
    // the rest of each pass silent.
    const Case cases[] = { { 0, 0, 2, 5 }, { 1, 0, 2, 5 }, { 1, 4, 6, 9 }, { 0, 3, 2, 7 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "loop " << c.loopInBars << " to " << c.loopOutBars);
        score.events.clear();
        auto* loop = addSample ("ramp.wav", c.sampleBars * bar, [] (int, int64_t i) { return ramp (i); }, SampleType::loop);
        loop->loopIn = scoreTimeFromBeats (4 * c.loopInBars);
        loop->loopOut = scoreTimeFromBeats (4 * c.loopOutBars);
        addEvent (loop, 0, 4.0 * c.eventBars);
        addPin (4 * c.eventBars);
        // Three beats follow the loop: one for the pin and two for the song's end fade, which
        // would otherwise alter the samples compared. Five bars give 23 beats, or 11.5 s.
        render ((4 * c.eventBars + 3) * 0.5);

        const int64_t m = c.sampleBars * bar;
        const int64_t passEnd = c.loopOutBars > 0 ? c.loopOutBars * bar : m;
        const int64_t loopIn = c.loopInBars * bar;

        for (int64_t w = 0; w < c.eventBars * bar; ++w)
        {
            // The first pass runs from the start of the sample, later ones from loopIn. With
            // loopIn at 16000 and passEnd at 32000, w = 50000 reads 16000 + 18000 % 16000 = 18000.
            const auto source = w < passEnd ? w : loopIn + (w - passEnd) % (passEnd - loopIn);
            const auto expected = source < m ? ramp (source) : 0.0f;

            // Compared by hand so that the first wrong sample ends the test. An expectation per
            // sample could print up to 144000 failures for one shifted loop.
            if (at (0, w) != expected || at (1, w) != expected)
                FAIL() << "at " << w << ": " << at (0, w) << " instead of " << expected;
        }
    }
}

// The first pass still sounds, as far as the data or loopOut goes, and the rest of the event is
// silent. With rate 0 there is no first pass either.
TEST_F (SongRender, LoopPassesThatCannotAdvanceEndTheEvent)
{
    struct Case
    {
        const char* name;
        int loopInBars, loopOutBars;
        double recordedRate;
        int64_t audibleSamples;
    };

    // Each would loop for ever if a pass that cannot advance were repeated.
    const Case cases[] = {
        { "loopIn after loopOut", 3, 2, testRate, 2 * bar },
        { "loopIn equal to loopOut", 2, 2, testRate, 2 * bar },
        { "loopIn past the data", 3, 0, testRate, 2 * bar },
        { "rate 0", 0, 1, 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        score.events.clear();
        auto* loop = addSample ("ramp.wav", 2 * bar, [] (int, int64_t i) { return ramp (i); }, SampleType::loop);
        loop->loopIn = scoreTimeFromBeats (4 * c.loopInBars);
        loop->loopOut = scoreTimeFromBeats (4 * c.loopOutBars);
        // Only the Sample's own rate is changed. The file keeps its valid 8000 Hz header, so the
        // silence in the last case comes from this field.
        loop->sampleRate = c.recordedRate;
        addEvent (loop, 0, 16.0);
        addPin (16);
        render (10.0);

        for (int64_t w = 0; w < 4 * bar; w += 101)
            ASSERT_EQ (at (0, w), w < c.audibleSamples ? ramp (w) : 0.0f) << w;
    }
}

TEST_F (SongRender, EventSamplesPlayOnceAndFadeOutAtTheirEnd)
{
    struct Case
    {
        int sampleBeats;
        double eventBeats, fadeBeats;
    };

    // Where the fade is longer than the event, its slope is still that of the full fade: over 8000
    // samples of a 16000-sample fade the gain only falls to about 0.25, and the event is then cut.
    const Case cases[] = {
        { 8, 4.0, 1.0 },    // longer sample: cut at the event's length
        { 2, 4.0, 0.0 },    // shorter sample: the rest of the event is silent
        { 8, 2.0, 4.0 },    // fade longer than the event: from its first sample
        { 8, 4.5, 0.5 },    // fractions of a beat
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.eventBeats << " beats, fade " << c.fadeBeats);
        score.events.clear();
        addEvent (addDc ("dc.wav", c.sampleBeats * beat, 0.5f), 0, c.eventBeats, c.fadeBeats);
        addPin (10);
        // Twelve beats: the song's end fade begins at beat 10, together with the pin, which is why
        // the comparison stops there.
        render (6.0);

        const auto length = static_cast<int> (c.eventBeats * beat);
        const auto fade = static_cast<int> (c.fadeBeats * beat);
        // Without a fade the start is put at the event's end, so the fade branch is not entered
        // and fadeGain is not called with n = 0. The 4.5-beat case gives length 18000, fade 2000
        // and start 16000.
        const auto fadeStart = fade > 0 ? std::max (length - fade, 0) : length;

        for (int i = 0; i < 10 * beat; ++i)
        {
            auto expected = i < std::min (length, c.sampleBeats * beat) ? 0.5f : 0.0f;

            if (i >= fadeStart && i < length)
                expected *= fadeGain (i - fadeStart, fade);

            if (at (0, i) != expected)
                FAIL() << "at " << i << ": " << at (0, i) << " instead of " << expected;
        }
    }
}

// The song is 8 beats long. The crossing event runs from beat 2 to beat 10 and its two-beat fade
// would begin at beat 8. Had the event been shortened to fit, its fade would have moved to beat 6
// and doubled the song's own.
TEST_F (SongRender, EventsAreCutAtTheSongEndWithoutTheirFadeTail)
{
    addPin (0);
    addEvent (addDc ("dc.wav", 8 * beat, 0.5f), 2, 8.0, 2.0);   // crosses the end
    addEvent (addDc ("late.wav", beat, 0.5f), 8, 1.0);          // starts at the end
    addEvent (addDc ("later.wav", beat, 0.5f), 40, 1.0);        // starts past it
    render (4.0);

    ASSERT_EQ (song.getLength(), 8u * beat);

    // The event's own fade would start at the song's end: what remains is
    // the unfaded sample, under the song's two-beat end fade.
    for (int i = 2 * beat; i < 6 * beat; i += 331)
        ASSERT_EQ (at (0, i), 0.5f) << i;

    EXPECT_EQ (at (0, 6 * beat + 10), 0.5f * fadeGain (10, 2 * beat));
}

TEST_F (SongRender, FileChannelsAndRatesAreHonoured)
{
    addPin (0);
    addEvent (addSample ("mono.wav", beat, [] (int, int64_t) { return 0.25f; }, SampleType::event, 1), 1, 1.0);
    // The channels hold 0.1, 0.2 and 0.3. The first two go to left and right, and the third is not
    // mixed in.
    addEvent (addSample ("three.wav", beat, [] (int ch, int64_t) { return 0.1f * static_cast<float> (ch + 1); },
                         SampleType::event, 3), 2, 1.0);
    auto* fast = addSample ("fast.wav", 2 * beat, [] (int, int64_t i) { return ramp (i); }, SampleType::event, 2, 2 * testRate);
    addEvent (fast, 3, 2.0);
    render (4.0);

    EXPECT_EQ (at (0, beat + 5), 0.25f);
    EXPECT_EQ (at (1, beat + 5), 0.0f);   // a mono file sounds on the left only
    EXPECT_EQ (at (0, 2 * beat + 5), 0.1f);
    EXPECT_EQ (at (1, 2 * beat + 5), 0.1f * 2.0f);

    // 16000 Hz into 8000 Hz: half as many samples, every second one.
    for (int i : { 0, 1, 1000, beat - 1 })
        EXPECT_EQ (at (0, 3 * beat + i), ramp (2 * i)) << i;

    // The 8000 frames at 16000 Hz last one beat, so the second beat of the event is silent.
    EXPECT_EQ (at (0, 3 * beat + beat), 0.0f);
}

TEST (ResampledSampleCache, LengthFollowsTheRateRatio)
{
    const auto file = testsound::scratchFile ("48k.wav");
    ASSERT_TRUE (testsound::writeWav (file, 48000.0, 2, 48000 + 7, [] (int, int64_t) { return 0.5f; }));
    const auto sample = testsound::sampleForFile (file, SampleType::event, -6.0f);

    const auto data = ResampledSampleCache::load (*sample, 44100.0);
    ASSERT_NE (data, nullptr);
    // 48007 * 0.91875 is 44106.43, rounded down to 44106. The 7 extra frames make the ratio
    // uneven, so that the rounding is tested.
    EXPECT_EQ (data->length, static_cast<int> (std::floor (48007.0 * 44100.0 / 48000.0)));
    // The loaded data already carries the sample's own -6 dB, about 0.2506 for 0.5, so a user of
    // the data must not apply that gain again.
    EXPECT_EQ (data->channels[0][1000], 0.5f * decibelsToGain (-6.0f));

    EXPECT_EQ (resampledLength (100, 0.0, 44100.0), 0);
    EXPECT_EQ (resampledLength (100, std::nan (""), 44100.0), 0);
    EXPECT_EQ (resampledLength (0, 44100.0, 44100.0), 0);
}

// Each bad sample fails in its own way: no such file, a relative path, content that is not sound,
// a rate of 0, and an event with no sample.
TEST_F (SongRender, UnreadableOrEmptySamplesAreLeftOutAndTheRestRenders)
{
    auto* missing = addDc ("missing.wav", beat, 0.7f);
    missing->localPath = "/nonexistent/missing.wav";

    auto* relative = addDc ("relative.wav", beat, 0.7f);
    relative->localPath = "relative.wav";

    auto* garbage = addDc ("garbage.wav", beat, 0.7f);
    juce::File (garbage->localPath).replaceWithText ("not a sound file");

    auto* rateless = addDc ("rateless.wav", beat, 0.7f);
    rateless->sampleRate = 0.0;

    for (auto* sample : { missing, relative, garbage, rateless, static_cast<Sample*> (nullptr) })
        addEvent (sample, 0, 1.0);

    addEvent (addDc ("good.wav", beat, 0.5f), 1, 1.0);
    render (2.0, 3);

    EXPECT_EQ (delegate.reports, (Reports { { 0, 3 } }));
    EXPECT_EQ (at (0, 100), 0.0f);
    // Also shows that samples left out do not count towards the peak: if 0.7 did, this would be
    // about 0.71.
    EXPECT_EQ (at (0, beat + 100), 1.0f);
}

// With a length of 0 there is no arranger, yet the edits must be accepted and reported.
TEST_F (SongRender, SongWithoutLengthHasNoArrangerAndEveryEditStillReports)
{
    addEvent (addDc ("dc.wav", beat, 0.5f), 0, 1.0);
    render (0.0, 1);

    EXPECT_EQ (song.getLength(), 0u);
    EXPECT_EQ (song.getArranger(), nullptr);

    song.rerender (6);
    song.updateParts (package, { Section (Climax) }, true, 7);
    song.updateParts (package, { Section (Climax) }, false, 9);
    song.reshufflePart (package, 0, 5);
    // Event 9 is missing because that updateParts call passes false; the same call with true
    // reported 7.
    EXPECT_EQ (delegate.reports, (Reports { { 0, 1 }, { 0, 6 }, { 0, 7 }, { 0, 5 } }));

    float left[64] = {}, right[64] = {};
    float* out[] = { left, right };
    // Mixing a song without length still succeeds, and the playhead moves on by the block's 64
    // frames.
    EXPECT_TRUE (song.mixBlock (out, 2, 64, 0, false));
    EXPECT_EQ (song.getPlayhead(), 64);
}

// No package or score is passed again, so the song must render from what it was given before. The
// playhead keeps its time and not its sample index: 1.5 s moves from 12000 to 24000.
TEST_F (SongRender, ARateChangeRendersTheSameEventsAgain)
{
    addEvent (addDc ("dc.wav", 8 * beat, 0.5f), 0, 8.0);
    render (4.0);
    song.setPlayPosition (1.5f);
    delegate.reports.clear();

    EXPECT_FALSE (song.renderAtRate (2 * testRate));

    EXPECT_EQ (song.getSampleRate(), 2 * testRate);
    EXPECT_EQ (song.getLength(), 16u * beat);
    EXPECT_EQ (song.getPlayhead(), static_cast<int> (1.5 * 2 * testRate));
    EXPECT_EQ (at (0, 100), 1.0f);
    // At 16000 Hz the two-beat end fade is 16000 samples long, so the last sample has i = 15999.
    EXPECT_EQ (at (1, 16 * beat - 1), fadeGain (4 * beat - 1, 4 * beat));
    EXPECT_EQ (delegate.reports, (Reports { { 0, 0 } }));
    EXPECT_EQ (score.events.size(), 1u);
}

//==============================================================================
namespace
{
float sourceValue (int channel, int64_t i)
{
    // The sign tells the channels apart, so swapped or mixed channels fail. Index 4999, the last
    // of the shortest file, is not 0, so holding it differs from silence.
    return (channel == 0 ? 1.0f : -1.0f) * ramp (i % 1000);
}

struct SourceCase
{
    const char* name;
    double fileRate;
    int channels;
    int64_t frames;
};
} // namespace

TEST (SongSource, LoadsTheFileIntoTrackOneStretchedByTheRateRatioOnly)
{
    const SourceCase cases[] = {
        { "shorter: holds its last sample", testRate, 2, 5000 },
        { "longer: cut", testRate, 2, 20000 },
        { "twice the rate: every second sample", 2 * testRate, 2, 40000 },
        { "three channels: the first two", testRate, 3, 12000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testsound::RecordingSongDelegate delegate;
        Song song (&delegate);
        song.setFormat (2, testRate);
        // The length must be set before loading, since the track's size comes from the song: 1.5 s
        // make the 12000 samples compared below.
        song.setLength (1.5);

        const auto file = testsound::scratchFile ("source.wav");
        ASSERT_TRUE (testsound::writeWav (file, c.fileRate, c.channels, c.frames, sourceValue));
        ASSERT_TRUE (song.loadSourceAudio (file));
        // Loading the source does not report to the delegate, unlike a render.
        EXPECT_TRUE (delegate.reports.empty());

        const auto step = static_cast<int64_t> (c.fileRate / testRate);
        // The last track position that still has its own source sample: 4999 for 5000 frames at
        // the same rate, 19999 for 40000 frames at twice the rate. Later positions repeat it. The
        // step works only for file rates that are whole multiples of testRate.
        const auto last = (c.frames - 1) / step;

        for (int ch = 0; ch < 2; ++ch)
            for (int64_t i = 0; i < 12000; ++i)
                if (song.getTrack (1).getChannel (static_cast<uint64_t> (ch))[i] != sourceValue (ch, std::min (i, last) * step))
                    FAIL() << "channel " << ch << " at " << i;
    }
}

TEST (SongSource, FilesThatCannotFillTheTrack)
{
    testsound::RecordingSongDelegate delegate;
    Song song (&delegate);
    song.setFormat (2, testRate);

    const auto stereo = testsound::scratchFile ("stereo.wav");
    ASSERT_TRUE (testsound::writeWav (stereo, testRate, 2, 100, sourceValue));
    EXPECT_FALSE (song.loadSourceAudio (stereo));   // no length yet

    song.setLength (1.0);
    ASSERT_TRUE (song.loadSourceAudio (stereo));
    // This pointer is used again after the mono file is loaded, so the check relies on the track
    // keeping its buffer between loads.
    const auto* right = song.getTrack (1).getChannel (1);
    const auto rightBefore = right[50];

    // A mono file fills channel 0 and leaves channel 1 as it was.
    const auto mono = testsound::scratchFile ("mono.wav");
    ASSERT_TRUE (testsound::writeWav (mono, testRate, 1, 100, [] (int, int64_t) { return 0.5f; }));
    ASSERT_TRUE (song.loadSourceAudio (mono));
    EXPECT_EQ (song.getTrack (1).getChannel (0)[50], 0.5f);
    // The mono file has only 100 frames, so position 7000 shows its last sample held to the end of
    // the track.
    EXPECT_EQ (song.getTrack (1).getChannel (0)[7000], 0.5f);
    EXPECT_EQ (right[50], rightBefore);

    // Unreadable files leave the track as it is.
    const auto garbage = testsound::scratchFile ("garbage.wav");
    garbage.replaceWithText ("RIFF nonsense");

    const auto rateless = testsound::scratchFile ("rateless.wav");
    ASSERT_TRUE (testsound::writeWav (rateless, testRate, 2, 100, sourceValue));
    // The file is written whole and then its header is changed to a rate of 0; the next one gets a
    // channel count of 0. The samples themselves remain, so the format alone must make the load
    // fail.
    ASSERT_TRUE (testsound::patchWavFormat (rateless, 2, 0));

    const auto channelless = testsound::scratchFile ("channelless.wav");
    ASSERT_TRUE (testsound::writeWav (channelless, testRate, 2, 100, sourceValue));
    ASSERT_TRUE (testsound::patchWavFormat (channelless, 0, static_cast<uint32_t> (testRate)));

    for (const auto& file : { garbage, rateless, channelless, juce::File ("/nonexistent/source.wav") })
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_FALSE (song.loadSourceAudio (file));
        // 0.5 is left from the mono file: a failed load must not clear the track first.
        EXPECT_EQ (song.getTrack (1).getChannel (0)[50], 0.5f);
    }

    // A file without samples leaves silence.
    const auto empty = testsound::scratchFile ("empty.wav");
    ASSERT_TRUE (testsound::writeWav (empty, testRate, 2, 0, sourceValue));
    // Unlike the unreadable files this load succeeds, and it overwrites both channels. There is no
    // last sample to hold, so the track becomes 0.
    ASSERT_TRUE (song.loadSourceAudio (empty));
    EXPECT_EQ (song.getTrack (1).getChannel (0)[50], 0.0f);
    EXPECT_EQ (song.getTrack (1).getChannel (1)[7999], 0.0f);
}

TEST (SongSource, LongSourcesAreSampleExact)
{
    // Past 2^24 samples (about 380 s at 44100 Hz) single-precision positions
    // repeat and skip samples; every sample must still land in its place.
    constexpr int64_t frames = (int64_t { 1 } << 24) + 5000;
    const auto file = testsound::scratchFile ("long.wav");
    // The product needs 64 bits, as it passes 10^11. Since 7919 is odd, any 65536 neighbouring
    // samples all differ, so a skipped or repeated one shows. The values are multiples of 1/32768
    // from -1 to just under 1, which 16-bit samples hold exactly.
    ASSERT_TRUE (testsound::writeWav (file, 44100.0, 1, frames,
                                      [] (int, int64_t i) { return static_cast<float> ((i * 7919) % 65536 - 32768) / 32768.0f; }, 16));

    testsound::RecordingSongDelegate delegate;
    Song song (&delegate);
    song.setFormat (1, 44100.0);
    // Ten samples longer than the file, which leaves room to check that the last sample is held.
    song.setLength (static_cast<double> (frames + 10) / 44100.0);
    ASSERT_TRUE (song.loadSourceAudio (file));

    juce::AudioBuffer<float> expected (1, static_cast<int> (frames));
    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    // The reference is read straight from the file, so both sides go through the same conversion
    // to float and can be compared exactly.
    reader->read (&expected, 0, static_cast<int> (frames), 0, true, false);

    const auto* data = song.getTrack (1).getChannel (0);
    const auto* wanted = expected.getReadPointer (0);
    int64_t wrong = 0;

    // Mismatches are counted and checked once, as an expectation for each of nearly 17 million
    // samples would be slow and could flood the output.
    for (int64_t i = 0; i < frames; ++i)
        wrong += data[i] != wanted[i] ? 1 : 0;

    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (data[frames + 5], wanted[frames - 1]);
}
