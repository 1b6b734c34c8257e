/*
 * Checks which samples a score part accepts and how many it has room for. The first test runs a
 * table of prepared parts through admits, the rule with no side effect; the second goes through
 * trySetTheme and tryAdd, which combine that rule with the part's remaining room and change the
 * part. The last two build parts with makeScorePart, whose loop and event counts depend on the
 * section type and may use up values of the shared random sequence, so they reset that sequence
 * first.
 */
#include "model/arrangement/ScorePartRules.h"

#include "model/arrangement/RandomSource.h"
#include "support/SamplePool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds a part with the counts passed in instead of those of its type, so a case can ask for a
// Climax of 6 loops or a Start of 1. Only the beat of the score time is chosen here; a test that
// needs a position between beats sets the offset afterwards.
ScorePart makePart (ScorePartType type, int startBeat, bool isLast, std::string name, int loopCount, int eventCount)
{
    Section section (type);
    section.scoreTime = scoreTimeFromBeats (startBeat);

    ScorePart part (section, loopCount, eventCount);
    part.isLast = isLast;
    part.currentPartName = std::move (name);
    return part;
}

// One row describes a part as it stands and the sample offered to it. The loops and events are put
// straight into the part's lists without passing any check, so a row can set up contents directly.
// A null theme means that the part has none.
struct AdmissionCase
{
    const char* what;
    ScorePartType type;
    int start;
    bool isLast;
    const char* partName;
    int loopCount;
    std::vector<Sample*> loops;
    std::vector<Sample*> events;
    Sample* theme;
    Sample* candidate;
    bool admitted;
};
} // namespace

TEST (ScorePartRules, AdmitsBySectionTypePositionNameAndContents)
{
    SamplePool pool;
    // The five drum loops carry different tags, so a refusal among them comes from the drum limit
    // and not from a tag clash. The limit is loopCount / 2 in whole numbers: 3 loops give 1 drum
    // loop, 5 give 2, 8 give 4 and 1 gives 0. With 5 loops and kick and snare present, 2 is not
    // below 2 and hat is refused.
    auto* kick = pool.loop (1, LoopType::drums, { "kick" });
    auto* snare = pool.loop (2, LoopType::drums, { "snare" });
    auto* hat = pool.loop (3, LoopType::drums, { "hat" });
    auto* tom = pool.loop (4, LoopType::drums, { "tom" });
    auto* clap = pool.loop (5, LoopType::drums, { "clap" });
    auto* bass = pool.loop (10, LoopType::bassLine, { "bass" });
    auto* otherBass = pool.loop (11, LoopType::bassLine, { "synth" });
    auto* piano = pool.loop (12, LoopType::melody, { "piano" });
    auto* strings = pool.loop (13, LoopType::melody, { "strings" });
    auto* guitar = pool.loop (14, LoopType::chords, { "guitar" });
    auto* otherGuitar = pool.loop (15, LoopType::chords, { "guitar" });
    // Shares its kick tag with a drum loop although it is a chords loop itself, which shows that
    // tags clash across loop types and that one common tag out of several is enough.
    auto* oudAndKick = pool.loop (16, LoopType::chords, { "oud", "kick" });
    auto* untagged = pool.loop (17, LoopType::chords);
    // The theme counts as a melody, so it blocks another melody loop, yet its piano tag does not
    // block a chords loop with the same tag. The two rules look at the theme differently.
    auto* themePiano = pool.theme (18, { "piano" });
    // The second list holds the part names the sample is meant for, not instrument tags. An empty
    // list, or a part whose current name is empty, puts no limit on the match.
    auto* namedAB = pool.loop (19, LoopType::chords, { "synth" }, { "A", "B" });
    // A part at beat 0 follows the opening rule even when it is also the last one: it takes a
    // riser, which a last part elsewhere refuses, and refuses a crash, which a last part elsewhere
    // takes. Sonic Logo parts come before both rules, since they take the signature at beat 0 as
    // well as at the end.
    auto* crash = pool.event (30, EventType::crash);
    auto* otherCrash = pool.event (31, EventType::crash);
    auto* riser = pool.event (32, EventType::riser);
    auto* fill = pool.event (33, EventType::fill);
    auto* phrase = pool.event (34, EventType::phrase);
    auto* signature = pool.event (35, EventType::sonicSignature);
    auto* namedCrash = pool.event (36, EventType::crash, { "A" });
    auto* untyped = pool.loop (37, LoopType::chords);
    // Made as a chords loop and then stripped of its sample type, this one shows which way an
    // undecided sample goes. Judged as a loop it would fit the opening part; judged as an event it
    // is a crash and is refused there, and refusal is what the table expects.
    untyped->sampleType = SampleType::unknown;
    untyped->eventType = EventType::crash;

    // The columns follow AdmissionCase: description, section type, start beat, last part or not,
    // current part name, loop count, loops present, events present, theme, candidate and the
    // expected answer. Most rows come in pairs that differ in one respect, so a new row should
    // also change just the value whose rule it tests.
    const AdmissionCase cases[] = {
        // Drums: fewer than loopCount / 2 drum loops.
        { "3 loops take 1 drum loop", Start, 8, false, "", 3, {}, {}, nullptr, kick, true },
        { "3 loops refuse a 2nd drum loop", Start, 8, false, "", 3, { kick }, {}, nullptr, snare, false },
        { "5 loops take a 2nd drum loop", Climax, 8, false, "", 5, { kick }, {}, nullptr, snare, true },
        { "5 loops refuse a 3rd drum loop", Climax, 8, false, "", 5, { kick, snare }, {}, nullptr, hat, false },
        { "6 loops take a 3rd drum loop", Climax, 8, false, "", 6, { kick, snare }, {}, nullptr, hat, true },
        { "8 loops take a 4th drum loop", Climax, 8, false, "", 8, { kick, snare, hat }, {}, nullptr, tom, true },
        { "8 loops refuse a 5th drum loop", Climax, 8, false, "", 8, { kick, snare, hat, tom }, {}, nullptr, clap, false },
        { "1 loop takes no drums", Start, 8, false, "", 1, {}, {}, nullptr, kick, false },
        { "non-drum loops do not use up the drums", Start, 8, false, "", 3, { guitar, bass }, {}, nullptr, kick, true },

        // One bass line and one melody, the theme counted.
        { "a 2nd bass line is refused", BuildUp, 8, false, "", 5, { bass }, {}, nullptr, otherBass, false },
        { "a bass line theme counts", BuildUp, 8, false, "", 5, {}, {}, otherBass, bass, false },
        { "a melody theme counts", BuildUp, 8, false, "", 5, {}, {}, themePiano, strings, false },
        { "a melody beside a bass line", BuildUp, 8, false, "", 5, { bass }, {}, nullptr, strings, true },
        { "chords beside a melody", BuildUp, 8, false, "", 5, { piano }, {}, nullptr, guitar, true },

        // Instrument tags are exclusive among loops; the theme is not counted.
        { "a shared tag is refused", BuildUp, 8, false, "", 5, { guitar }, {}, nullptr, otherGuitar, false },
        { "one shared tag among several", BuildUp, 8, false, "", 5, { kick }, {}, nullptr, oudAndKick, false },
        { "the theme's tags do not count", BuildUp, 8, false, "", 5, {}, {}, themePiano, pool.loop (20, LoopType::chords, { "piano" }), true },
        { "untagged loops never clash", BuildUp, 8, false, "", 5, { guitar }, {}, nullptr, untagged, true },

        // Build Down: no drums, no bass line.
        { "Build Down refuses drums", BuildDown, 8, false, "", 3, {}, {}, nullptr, kick, false },
        { "Build Down refuses a bass line", BuildDown, 8, false, "", 3, {}, {}, nullptr, bass, false },
        { "Build Down takes chords", BuildDown, 8, false, "", 3, {}, {}, nullptr, guitar, true },
        { "Build Down takes a melody", BuildDown, 8, false, "", 3, {}, {}, nullptr, piano, true },

        // Events by position.
        { "first part takes a riser", Start, 0, false, "", 3, {}, {}, nullptr, riser, true },
        { "first part takes a fill", Start, 0, false, "", 3, {}, {}, nullptr, fill, true },
        { "first part refuses a crash", Start, 0, false, "", 3, {}, {}, nullptr, crash, false },
        { "first part refuses a phrase", Start, 0, false, "", 3, {}, {}, nullptr, phrase, false },
        { "middle part takes a crash", BuildUp, 8, false, "", 5, {}, {}, nullptr, crash, true },
        { "middle part takes a phrase", BuildUp, 8, false, "", 5, {}, {}, nullptr, phrase, true },
        { "middle part takes a riser", BuildUp, 8, false, "", 5, {}, {}, nullptr, riser, true },
        { "last part takes a crash", BuildDown, 32, true, "", 3, {}, {}, nullptr, crash, true },
        { "last part refuses a riser", BuildDown, 32, true, "", 3, {}, {}, nullptr, riser, false },
        { "last part refuses a phrase", Silence, 32, true, "", 0, {}, {}, nullptr, phrase, false },
        { "a sole part at 0 takes a riser", Climax, 0, true, "", 5, {}, {}, nullptr, riser, true },
        { "a sole part at 0 refuses a crash", Climax, 0, true, "", 5, {}, {}, nullptr, crash, false },
        { "a sample that is no loop counts as an event", Start, 0, false, "", 3, {}, {}, nullptr, untyped, false },

        // The sonic signature belongs to Sonic Logo parts alone.
        { "Sonic Logo takes the signature", SonicLogo, 40, true, "", 0, {}, {}, nullptr, signature, true },
        { "Sonic Logo refuses a crash", SonicLogo, 40, true, "", 0, {}, {}, nullptr, crash, false },
        { "Sonic Logo at 0 takes the signature", SonicLogo, 0, false, "", 0, {}, {}, nullptr, signature, true },
        { "other parts refuse the signature", BuildUp, 8, false, "", 5, {}, {}, nullptr, signature, false },
        { "Silence refuses the signature", Silence, 8, false, "", 0, {}, {}, nullptr, signature, false },

        // One event of each kind.
        { "a 2nd crash is refused", Silence, 8, false, "", 0, {}, { crash }, nullptr, otherCrash, false },
        { "a phrase beside a crash", Silence, 8, false, "", 0, {}, { crash }, nullptr, phrase, true },

        // Part names.
        { "part name among the sample's", BuildUp, 8, false, "B", 5, {}, {}, nullptr, namedAB, true },
        { "part name not among the sample's", BuildUp, 8, false, "C", 5, {}, {}, nullptr, namedAB, false },
        { "a sample without names suits any part", BuildUp, 8, false, "C", 5, {}, {}, nullptr, guitar, true },
        { "a part without a name takes any sample", BuildUp, 8, false, "", 5, {}, {}, nullptr, namedAB, true },
        { "names apply to events too", BuildUp, 8, false, "C", 5, {}, {}, nullptr, namedCrash, false },
    };

    // Each row gets a part of its own, so nothing carries over between cases. The event count is 2
    // throughout, which is more than any row's event list holds.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto part = makePart (c.type, c.start, c.isLast, c.partName, c.loopCount, 2);
        part.loopList = c.loops;
        part.eventList = c.events;
        part.theme = c.theme;

        EXPECT_EQ (admits (part, *c.candidate), c.admitted);
    }
}

TEST (ScorePartRules, ThemeAndListsTakeOnlyWhatFitsAndHasRoom)
{
    SamplePool pool;
    auto* piano = pool.theme (1, { "piano" });
    auto* strings = pool.theme (2, { "strings" });
    auto* guitar = pool.loop (3, LoopType::chords, { "guitar" });
    auto* synth = pool.loop (4, LoopType::chords, { "synth" });
    auto* crash = pool.event (5, EventType::crash);
    auto* phrase = pool.event (6, EventType::phrase);
    auto* riser = pool.event (7, EventType::riser);

    // Room for one loop and one event makes both limits reachable in a few steps. The part lies at
    // beat 8 and is not the last, so the crash, and the phrase by its type, would be allowed
    // there.
    auto part = makePart (BuildUp, 8, false, "", 1, 1);

    EXPECT_TRUE (trySetTheme (part, *piano));
    EXPECT_FALSE (trySetTheme (part, *strings)) << "a part has one theme";
    EXPECT_EQ (part.theme, piano);

    EXPECT_TRUE (tryAdd (part, *guitar));
    // A part is full once both lists have reached their counts. The loop list is complete at this
    // point, but the event is still to come, and having a theme makes no difference.
    EXPECT_FALSE (isFull (part));

    // Admitted, but the loop list has reached its count: nothing is added.
    EXPECT_TRUE (tryAdd (part, *synth));
    EXPECT_EQ (part.loopList, std::vector<Sample*> { guitar });

    // The crash fills the last free place. From here on tryAdd returns false, whereas for the
    // surplus synth loop it returned true without storing it. A true result therefore does not
    // prove that the sample is now in the part.
    EXPECT_TRUE (tryAdd (part, *crash));
    EXPECT_TRUE (isFull (part));
    EXPECT_FALSE (tryAdd (part, *phrase)) << "a full part takes nothing";
    EXPECT_EQ (part.eventList, std::vector<Sample*> { crash });

    auto first = makePart (Start, 0, false, "", 3, 1);
    EXPECT_FALSE (trySetTheme (first, *crash)) << "the theme is admitted like any other sample";
    EXPECT_TRUE (startsAtZero (first));
    EXPECT_FALSE (startsAtZero (part));
    EXPECT_TRUE (tryAdd (first, *riser));

    auto offBeat = makePart (Start, 0, false, "", 3, 1);
    // The beat alone is not enough for the start: 0.25 past beat 0 no longer counts as zero.
    offBeat.section.scoreTime.offset = 0.25;
    EXPECT_FALSE (startsAtZero (offBeat));
}

TEST (ScorePartRules, NewPartsAndResetsDrawTheirTypesCounts)
{
    // A loops value of -1 marks a count that is drawn at random, while the draws column says how
    // many values of the sequence making or resetting a part may use up. Types with a fixed count
    // must use none, or all later random choices would shift.
    struct Row
    {
        ScorePartType type;
        int loops, events;
        long long draws;
    };

    const Row rows[] = {
        { Start, 3, 1, 0 },
        { BuildUp, 5, 2, 0 },
        { Climax, -1, 2, 1 },
        { BuildDown, 3, 2, 0 },
        { SonicLogo, 0, 1, 0 },
        { Silence, 0, 2, 0 },
    };

    SamplePool pool;
    auto* chords = pool.loop (1, LoopType::chords);
    auto* crash = pool.event (2, EventType::crash);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (scorePartTypeName (row.type));

        resetCrtRandToStartUp();
        // Looks ahead at the value the part will draw, then rewinds so that the part really gets
        // it. If it leaves remainder 3 when divided by 4, for example, a Climax must have 5 + 3 =
        // 8 loops. Building the section in between must not draw, or the prediction would be off
        // by one.
        const auto upcoming = crtRand();
        resetCrtRandToStartUp();

        Section section (row.type);
        section.partNames = { "A" };
        const auto before = crtRandDrawCount();
        auto part = makeScorePart (section);

        EXPECT_EQ (crtRandDrawCount() - before, row.draws);
        EXPECT_EQ (part.loopCount, row.loops >= 0 ? row.loops : 5 + upcoming % 4);
        EXPECT_EQ (part.eventCount, row.events);
        EXPECT_EQ (part.section.id, section.id);
        EXPECT_EQ (part.section.partNames, section.partNames);
        // The section offers the name A, yet a new part has not been given any of its section's
        // names.
        EXPECT_TRUE (part.currentPartName.empty());
        EXPECT_FALSE (part.isLast);

        // A reset empties the part and draws the same way again.
        part.theme = chords;
        part.loopList.assign (2, chords);
        part.eventList.assign (1, crash);
        part.currentPartName = "X";

        const auto beforeReset = crtRandDrawCount();
        resetPart (part);
        EXPECT_EQ (crtRandDrawCount() - beforeReset, row.draws);
        EXPECT_EQ (part.theme, nullptr);
        EXPECT_TRUE (part.loopList.empty());
        EXPECT_TRUE (part.eventList.empty());
        EXPECT_TRUE (part.currentPartName.empty());
    }
}

TEST (ScorePartRules, ClimaxCountsCoverTheWholeRange)
{
    resetCrtRandToStartUp();
    Section section (Climax);
    // Indexed by the count itself, so 9 entries are needed to reach index 8. The range checks in
    // the loop are fatal ones because a count outside 5 to 8 must not get as far as being used as
    // an index.
    std::vector<int> seen (9, 0);

    for (int i = 0; i < 200; ++i)
    {
        const auto count = makeScorePart (section).loopCount;
        ASSERT_GE (count, 5);
        ASSERT_LE (count, 8);
        ++seen[static_cast<size_t> (count)];
    }

    for (int count = 5; count <= 8; ++count)
        EXPECT_GT (seen[static_cast<size_t> (count)], 0) << count;
}
