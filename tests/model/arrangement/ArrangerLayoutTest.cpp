/*
 * Checks where Arranger::layoutEvents() puts samples on the time line, how long they last and how
 * they fade. A fixture builds empty parts from start beats, a test puts pool samples into a part's
 * lists, and the layout turns them into score.events, which the expectations read in beats. A part
 * ends where the next one starts, the last one at the arranger's duration, so the cases set a
 * part's length through those two. Random phrase starts are predicted by peeking at the random
 * sequence just before the layout.
 */
#include "model/arrangement/Arranger.h"

#include "model/arrangement/ScorePartRules.h"
#include "support/ArrangerTestSupport.h"
#include "support/SamplePool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// At 120 bpm and 44100 Hz a beat is 22050 frames; SamplePool's samples are
// 4 beats (88200 frames) long.

namespace
{
constexpr int64_t framesPerBeat = 22050;

/** A score with one part per start (in beats, with the given type), all
    empty, laid out by an arranger at 120 bpm. */
struct LayoutFixture
{
    LayoutFixture (std::vector<double> starts, double seconds)
        : arranger (&score, 120.0, seconds)
    {
        for (const auto start : starts)
        {
            // The beat 0 given here is replaced below: the real start is split into whole beats
            // and an offset, so 8.5 becomes beat 8 with offset 0.5.
            auto section = sectionAt (BuildUp, 0);
            section.scoreTime = scoreTimeFromBeats (static_cast<int> (std::floor (start)));
            section.scoreTime.offset = start - std::floor (start);
            score.parts.push_back (makeScorePart (section));
        }
    }

    // Loops go to the part's loop list, anything else, a null pointer included, to its event list.
    void place (size_t partIndex, Sample* sample)
    {
        auto& part = score.parts.at (partIndex);
        (sample != nullptr && sample->sampleType == SampleType::loop ? part.loopList : part.eventList).push_back (sample);
    }

    // Declared before the arranger, which is built with this score's address and must not outlive
    // it.
    Score score;
    Arranger arranger;
};

Sample* withLength (Sample* sample, double beats)
{
    // Changes the sample in place, so the length holds wherever else a test uses this pointer. The
    // cast drops fractions of a frame; 2.5 beats give 55125 frames.
    sample->lengthInSamples = static_cast<int64_t> (beats * framesPerBeat);
    return sample;
}

Sample* withTransients (Sample* sample, std::vector<int64_t> transients)
{
    sample->transients = std::move (transients);
    return sample;
}
} // namespace

TEST (ArrangerLayout, PlacesEachKindOfSample)
{
    SamplePool pool;
    auto* drums = pool.loop (1, LoopType::drums);
    auto* riser = pool.event (2, EventType::riser);
    auto* pointedRiser = withLength (pool.event (3, EventType::riser), 8);
    // Bar 1, beat 2 is 6 beats into the sample, so with the next part at 16 the riser has to start
    // at 10.
    pointedRiser->riserPoint = { 1, 2, 0.0 };
    auto* fill = withLength (pool.event (4, EventType::fill), 2);
    auto* crash = withLength (pool.event (5, EventType::crash), 3);
    auto* pointedLoop = pool.loop (6, LoopType::chords);
    pointedLoop->riserPoint = scoreTimeFromBeats (4);
    auto* pointedPhrase = withLength (pool.event (7, EventType::phrase), 8);
    pointedPhrase->riserPoint = scoreTimeFromBeats (2);
    auto* shortCrash = withLength (pool.event (8, EventType::crash), 2.4);
    auto* tinyCrash = withLength (pool.event (9, EventType::crash), 0.4);
    auto* halfCrash = withLength (pool.event (10, EventType::crash), 2.5);

    // In a 14-beat part, three repeats of 4 beats leave 2 beats, 44100 frames, of the fourth. A
    // transient at 44100 lies exactly on the part's end, while 30000 lies before it.
    auto* cutAtF = withTransients (pool.loop (20, LoopType::drums), { 0, 11025, 44100 });
    auto* cutEarly = withTransients (pool.loop (21, LoopType::drums), { 0, 30000 });
    // Between 30000 and 50000 the drums' 60 % mark is 42000, before the part's end at 44100, so
    // the loop runs to the end. The melody's 95 % mark is 49000, past it, so the melody is cut
    // back at 30000.
    auto* drumsNear = withTransients (pool.loop (22, LoopType::drums), { 0, 30000, 50000 });
    auto* melodyNear = withTransients (pool.loop (23, LoopType::melody), { 0, 30000, 50000 });
    auto* oneTransient = withTransients (pool.loop (24, LoopType::chords), { 11025 });
    auto* unsorted = withTransients (pool.loop (25, LoopType::drums), { 30000, 0 });
    auto* farBack = withTransients (pool.loop (26, LoopType::drums), { -1000000, 0 });
    auto* negativeCut = withTransients (pool.loop (27, LoopType::drums), { -1000000, 2000000 });
    auto* negativeSkipped = withTransients (pool.loop (30, LoopType::drums), { -300000, 300000 });
    // Used in a part of 1 beat, 22050 frames, so both transients lie beyond its end.
    auto* lateTransients = withTransients (pool.loop (28, LoopType::chords), { 30000, 40000 });
    auto* eventWithTransients = withTransients (withLength (pool.event (29, EventType::crash), 4), { 0, 30000 });

    struct Case
    {
        const char* what;
        std::vector<double> starts;
        double seconds;
        size_t part;
        Sample* sample;
        bool placed;
        double start, length, fade;
    };

    // Three repeats are 264600 frames, and the transient at 30000 makes 294600, about 13.36 beats.
    // Whole beats and the rest are computed apart, as a score time holds them.
    const double cutEarlyLength = 13.0 + (294600.0 - 13.0 * framesPerBeat) / framesPerBeat;

    // A riser starts its own length before the next part: 32 - 4 = 28 is placed, 2 - 4 = -2 is
    // not. Half a beat rounds up, 2.5 to 3, and 0.4 rounds to 0 without dropping the event. In the
    // last case 4 s end on beat 8, so the part at 16 gets 8 - 16 = -8.
    const Case cases[] = {
        // 31.2 s at 120 bpm end on beat 62.
        { "a loop fills the last part up to the end", { 0, 48 }, 31.2, 1, drums, true, 48, 14, 0 },
        { "a loop fills its part", { 0, 16, 32 }, 60, 1, drums, true, 16, 16, 0 },
        { "a riser ends on the next part", { 30, 32 }, 60, 0, riser, true, 28, 4, 0 },
        { "a riser point falls on the next part", { 8, 16 }, 60, 0, pointedRiser, true, 10, 8, 0 },
        { "a riser before 0 is left out", { 0, 2 }, 60, 0, riser, false, 0, 0, 0 },
        { "a fill ends on the next part", { 0, 16 }, 60, 0, fill, true, 14, 2, 0 },
        { "no riser in the last part", { 0, 16 }, 60, 1, riser, false, 0, 0, 0 },
        { "no fill in the last part", { 0, 16 }, 60, 1, fill, false, 0, 0, 0 },
        { "a crash starts with its part, keeping its own length", { 0, 16 }, 60, 1, crash, true, 16, 3, 0 },
        { "a start keeps the part's offset", { 0, 8.5, 16 }, 60, 1, crash, true, 8.5, 3, 0 },
        { "a loop with a riser point is placed by it", { 8, 16 }, 60, 0, pointedLoop, true, 12, 8, 0 },
        { "a phrase with a riser point is placed by it", { 8, 16 }, 60, 0, pointedPhrase, true, 14, 8, 0 },
        { "event lengths are rounded to whole beats (2.4)", { 0, 8, 16 }, 60, 1, shortCrash, true, 8, 2, 0 },
        { "event lengths are rounded to whole beats (0.4)", { 0, 8, 16 }, 60, 1, tinyCrash, true, 8, 0, 0 },
        { "event lengths are rounded to whole beats (2.5)", { 0, 8, 16 }, 60, 1, halfCrash, true, 8, 3, 0 },

        // Parts that are not a whole number of loop lengths: 14 beats.
        { "a whole number of loop lengths is not cut", { 0, 16, 32 }, 60, 1, cutAtF, true, 16, 16, 0 },
        { "cut at the part's end, with a drum fade", { 0, 14 }, 60, 0, cutAtF, true, 0, 14, 0.0625 },
        { "cut before the part's end", { 0, 14 }, 60, 0, cutEarly, true, 0, cutEarlyLength, 0.0625 },
        { "drums approach a cut from 60 %", { 0, 14 }, 60, 0, drumsNear, true, 0, 14, 0.0625 },
        { "melodies approach a cut from 95 %", { 0, 14 }, 60, 0, melodyNear, true, 0, cutEarlyLength, 0.125 },
        { "a single transient is never cut", { 0, 14 }, 60, 0, oneTransient, true, 0, 14, 0 },
        { "no qualifying cut: the part's length", { 0, 1 }, 60, 0, lateTransients, true, 0, 1, 0 },
        { "unsorted transients", { 0, 14 }, 60, 0, unsorted, true, 0, 12, 0.0625 },
        { "an approach before the sample's start counts as its start", { 0, 14 }, 60, 0, farBack, true, 0, 12, 0.0625 },
        { "no cut before the sample's start", { 0, 14 }, 60, 0, negativeCut, true, 0, 14, 0 },
        { "a cut before the sample's start is passed over", { 0, 14 }, 60, 0, negativeSkipped, true, 0, 14, 0.0625 },
        { "an event keeps its length but takes the fade", { 0, 14 }, 60, 0, eventWithTransients, true, 0, 4, 0.125 },

        // Parts without length still get their loops.
        { "equal starts give a loop of length 0", { 0, 16, 16 }, 60, 1, drums, true, 16, 0, 0 },
        { "a part past the end gives a negative length", { 0, 16 }, 4, 1, drums, true, 16, -8, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LayoutFixture fixture (c.starts, c.seconds);
        fixture.place (c.part, c.sample);

        fixture.arranger.layoutEvents();
        const auto& events = fixture.score.events;

        if (! c.placed)
        {
            EXPECT_TRUE (events.empty());
            continue;
        }

        // The lines below read events[0], so a wrong count has to stop here. That ends the whole
        // test, and later cases do not run.
        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].sample, c.sample);
        EXPECT_DOUBLE_EQ (events[0].start.toBeats(), c.start);
        // toBeats() cannot tell bar 0, beat 8 from bar 2, beat 0, so the beat field is checked on
        // its own to lie within a bar of four.
        EXPECT_GE (events[0].start.beat, 0);
        EXPECT_LE (events[0].start.beat, 3);
        EXPECT_NEAR (events[0].length.toBeats(), c.length, 1e-12);
        EXPECT_EQ (events[0].fadeOutTime.bar, 0);
        EXPECT_EQ (events[0].fadeOutTime.beat, 0);
        EXPECT_EQ (events[0].fadeOutTime.offset, c.fade);
    }
}

TEST (ArrangerLayout, PhrasesStartOnARandomBeatThatLetsThemEndInTheirPart)
{
    SamplePool pool;
    auto* phrase = withLength (pool.event (1, EventType::phrase), 8);

    for (int position = 0; position < 20; ++position)
    {
        SCOPED_TRACE (position);
        LayoutFixture fixture ({ 0, 16, 32, 38 }, 60);
        fixture.place (1, phrase);   // 16 .. 32: starts 16 ... 24
        fixture.place (2, phrase);   // 32 .. 38: too short, starts with the part

        // Has to come directly before the layout: it sets the sequence to the given position and
        // shows the value that the layout draws next.
        const auto upcoming = peekCrtRand (1, position);
        fixture.arranger.layoutEvents();

        const auto& events = fixture.score.events;
        ASSERT_EQ (events.size(), 2u);
        // An 8-beat phrase fits from 16 to 32 - 8 = 24, which are nine starts, hence the remainder
        // by 9.
        EXPECT_DOUBLE_EQ (events[0].start.toBeats(), 16 + upcoming[0] % 9);
        EXPECT_DOUBLE_EQ (events[0].length.toBeats(), 8);
        EXPECT_DOUBLE_EQ (events[1].start.toBeats(), 32);
        // One draw for two phrases: the one without room takes its part's start without drawing.
        EXPECT_EQ (crtRandDrawCount(), crtRandStartUpDraws + position + 1);
    }
}

TEST (ArrangerLayout, OrderIsLoopsThenEventsThenTheThemeWhenTheSectionUsesIt)
{
    SamplePool pool;
    auto* chords = pool.loop (1, LoopType::chords);
    auto* bass = pool.loop (2, LoopType::bassLine);
    auto* crash = pool.event (3, EventType::crash);
    auto* theme = pool.theme (4);

    for (const bool usesTheme : { false, true })
    {
        SCOPED_TRACE (usesTheme);
        LayoutFixture fixture ({ 0, 8, 16 }, 60);
        auto& part = fixture.score.parts[1];
        part.section.usesTheme = usesTheme;
        part.eventList = { crash };
        part.loopList = { chords, bass };
        // The theme is set in both passes; the section's flag decides whether it is laid out.
        part.theme = theme;

        fixture.arranger.layoutEvents();

        std::vector<Sample*> placed;
        for (const auto& event : fixture.score.events)
            placed.push_back (event.sample);

        const auto expected = usesTheme ? std::vector<Sample*> { chords, bass, crash, theme }
                                        : std::vector<Sample*> { chords, bass, crash };
        EXPECT_EQ (placed, expected);
    }
}

TEST (ArrangerLayout, SkipsWhatCannotBePlayedAndNeverDividesByZero)
{
    SamplePool pool;
    auto* good = pool.loop (1, LoopType::chords);
    auto* unread = pool.loop (2, LoopType::chords);
    // Lengths or sample rates of zero or less give no usable length in beats, so the layout has to
    // pass over such samples.
    unread->lengthInSamples = 0;
    auto* noRate = withTransients (pool.loop (3, LoopType::chords), { 0, 100 });
    noRate->sampleRate = 0.0;
    auto* negativeRate = pool.event (4, EventType::crash);
    negativeRate->sampleRate = -44100.0;
    auto* negativeLength = pool.loop (5, LoopType::drums);
    negativeLength->lengthInSamples = -88200;

    LayoutFixture fixture ({ 0, 8, 16 }, 60);
    // The playable loop stands behind three unplayable ones and before a null pointer, so the
    // layout has to go on past a skipped entry.
    fixture.score.parts[1].loopList = { unread, noRate, negativeLength, good, nullptr };
    fixture.score.parts[1].eventList = { negativeRate };
    fixture.arranger.layoutEvents();

    ASSERT_EQ (fixture.score.events.size(), 1u);
    EXPECT_EQ (fixture.score.events[0].sample, good);

    // NaN compares false with any number, so a check for a tempo of 0 or less does not catch it.
    // The event from the first layout must be gone as well.
    for (const double tempo : { 0.0, -120.0, std::nan ("") })
    {
        SCOPED_TRACE (tempo);
        fixture.arranger.bpm = tempo;
        fixture.arranger.layoutEvents();
        EXPECT_TRUE (fixture.score.events.empty());
        EXPECT_EQ (fixture.arranger.nextEvent(), nullptr);
    }
}

TEST (ArrangerLayout, NextEventReadsEachEventOnceAfterEveryLayout)
{
    SamplePool pool;
    LayoutFixture fixture ({ 0, 8, 16 }, 60);
    fixture.score.parts[0].loopList = { pool.loop (1, LoopType::chords) };
    fixture.score.parts[1].loopList = { pool.loop (2, LoopType::chords) };
    fixture.score.parts[2].loopList = { pool.loop (3, LoopType::chords) };

    EXPECT_EQ (fixture.arranger.nextEvent(), nullptr) << "nothing laid out yet";

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        fixture.arranger.layoutEvents();
        // A layout rewinds the cursor, which is why the second round can read three events again.
        EXPECT_EQ (fixture.arranger.eventCursor, 0);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (fixture.arranger.nextEvent(), &fixture.score.events[i]);

        // Asked twice to show that the cursor stays at the end and does not wrap.
        EXPECT_EQ (fixture.arranger.nextEvent(), nullptr);
        EXPECT_EQ (fixture.arranger.nextEvent(), nullptr);
    }

    // A new duration changes the last part's length at the next layout.
    fixture.arranger.setDuration (12.0);
    fixture.arranger.layoutEvents();
    // 12 s are 24 beats and the last part starts at 16; with the 60 s used before, it was 104
    // beats long.
    EXPECT_DOUBLE_EQ (fixture.score.events.back().length.toBeats(), 8.0);
}
