/*
 * Checks how Arranger and its helper rules fill score parts: the choice of part names, themes and
 * loops, the reshuffling of one part, the update after section edits, and how many random values
 * an operation uses up. Tests build sections and pool samples, let the arranger fill the score and
 * compare sample ids, names and draw counts. Two things make the randomness predictable:
 * setShuffle() puts in a scripted shuffle, and peekCrtRand() shows the values to come. The peek
 * has to follow the set-up and come before the operation under test, because draws in between
 * would shift the sequence.
 */
#include "model/arrangement/Arranger.h"

#include "model/catalogue/Package.h"
#include "model/arrangement/ScorePartRules.h"
#include "support/ArrangerTestSupport.h"
#include "support/SamplePool.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Names = std::vector<std::string>;

namespace
{
/** What one part's name choice with reshuffling draws, given the values the
    sequence will return: the chosen name and the number of values used. */
std::pair<std::string, int> expectedReshuffledName (const Names& names, const std::vector<int>& upcoming,
                                                   const std::string& previous, const std::string& next)
{
    const auto k = static_cast<uint32_t> (names.size());
    // In 32-bit unsigned arithmetic this is 2^32 mod k, the number of low values to reject so that
    // the rest divide evenly among the names. For 3 names 4294967293 % 3 = 1, so a drawn 0 is
    // thrown away; for 2 names nothing is. The list must not be empty, as k is the divisor.
    const auto threshold = (0u - k) % k;
    int used = 0;
    std::string name;

    // After five attempts the last name stays, even if it equals a neighbour's; if no name
    // differed from both, the loop would otherwise not end.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        uint32_t r = 0;

        // Rejected values count as used too, since the draw counter includes them. at() throws if
        // the peeked values run out, rather than reading past them.
        do
            r = static_cast<uint32_t> (upcoming.at (static_cast<size_t> (used++)));
        while (r < threshold);

        // With A, B and C between neighbours A and B, a draw of 5 gives 5 % 3 = 2 and so C, which
        // ends the loop; a draw of 3 gives A and costs another attempt.
        name = names[r % k];

        if (name != previous && name != next)
            break;
    }

    return { name, used };
}
} // namespace

//==============================================================================
TEST (ArrangerNames, CandidatePartNamesFollowTypeAndPackageLists)
{
    const Names four { "A", "B", "C", "D" };
    const Names three { "A", "B", "C" };
    const Names intro { "A" };
    const Names climax { "B" };

    struct Case
    {
        const char* what;
        ScorePartType type;
        Names all, intro, climax, expected;
    };

    // The two empty lists act differently: without intro names a Start gets the names outside the
    // climax list, but without climax names nothing is left out, not even the intro names.
    // Filtered names keep the order of the full list, while an intro or climax list is taken in
    // its own order, as with D, C.
    const Case cases[] = {
        { "Start takes the intro names", Start, four, intro, climax, intro },
        { "Build Down takes the intro names", BuildDown, four, { "X", "Y" }, climax, { "X", "Y" } },
        { "Climax takes the climax names", Climax, four, intro, { "D", "C" }, { "D", "C" } },
        { "Start without intro names: the rest", Start, four, {}, climax, { "A", "C", "D" } },
        { "Climax without climax names: all", Climax, four, intro, {}, four },
        { "Build Up: all but intro and climax names", BuildUp, four, intro, climax, { "C", "D" } },
        { "Silence: all but intro and climax names", Silence, four, intro, climax, { "C", "D" } },
        { "Sonic Logo: all but intro and climax names", SonicLogo, four, intro, climax, { "C", "D" } },
        { "fewer than 4 names: all of them", BuildUp, three, intro, climax, three },
        { "no climax names: all of them", BuildUp, four, intro, {}, four },
        { "names listed as both intro and climax go", BuildUp, four, { "A", "B" }, { "B", "C" }, { "D" } },
        { "everything listed leaves nothing", BuildUp, four, { "A", "B" }, { "C", "D" }, {} },
        { "no names at all", Start, {}, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (candidatePartNames (c.type, c.all, c.intro, c.climax), c.expected);
    }
}

TEST (ArrangerNames, PackageNamesComeFromItsSamplesInOrderOfFirstAppearance)
{
    SamplePool pool;
    Package package;
    package.samples = { pool.loop (1, LoopType::drums, {}, { "B", "A" }),
                        pool.loop (2, LoopType::chords, {}, { "A", "C" }),
                        pool.event (3, EventType::crash, { "D", "B" }) };
    package.climaxParts = { "C" };
    package.sonicLogo->parts = { "E" };

    auto buildUp = sectionAt (BuildUp, 8);
    assignCandidatePartNames (package, buildUp);
    // The samples give B, A, C, D in that order and the sonic logo adds E; leaving out the climax
    // name C gives this list. With five names the rule for fewer than four does not step in.
    EXPECT_EQ (buildUp.partNames, (Names { "B", "A", "D", "E" }));

    // Naming collects the samples as a generation does: the sonic-logo
    // record becomes a sonic-signature event, also when a section edit names
    // parts without generating.
    EXPECT_EQ (package.sonicLogo->sampleType, SampleType::event);
    EXPECT_EQ (package.sonicLogo->eventType, EventType::sonicSignature);

    auto climax = sectionAt (Climax, 16);
    assignCandidatePartNames (package, climax);
    EXPECT_EQ (climax.partNames, Names { "C" });

    // The three samples come first and the logo last, as a pointer to the package's own object and
    // not to a copy.
    const auto samples = collectSamples (package);
    ASSERT_EQ (samples.size(), 4u);
    EXPECT_EQ (samples.back(), package.sonicLogo.get());
    EXPECT_EQ (package.sonicLogo->sampleType, SampleType::event);
    EXPECT_EQ (package.sonicLogo->eventType, EventType::sonicSignature);
}

TEST (ArrangerNames, APackageWithoutSonicLogoNamesFromItsSamplesAlone)
{
    SamplePool pool;
    Package package;
    package.samples = { pool.loop (1, LoopType::drums, {}, { "B" }) };
    package.sonicLogo.reset();

    auto start = sectionAt (Start, 0);
    assignCandidatePartNames (package, start);
    EXPECT_EQ (start.partNames, Names { "B" });
    // A package without a logo must not leave a null entry in the list.
    EXPECT_EQ (collectSamples (package).size(), 1u);
}

//==============================================================================
TEST (ArrangerFill, WithoutReshuffleTheNameIsTheSecondCandidate)
{
    const struct
    {
        Names names;
        std::string expected;
    } cases[] = {
        { { "first", "second", "third" }, "second" },
        { { "only" }, "only" },
        { {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        Score score;
        Arranger arranger (&score, 120.0, 24.0);
        score.parts.push_back (makeScorePart (sectionAt (BuildUp, 8, c.names)));

        const auto before = crtRandDrawCount();
        arranger.fillPart (score.parts[0], {}, false);

        // A single candidate is taken for want of a second, and no candidates leave the name
        // empty.
        EXPECT_EQ (score.parts[0].currentPartName, c.expected);
        EXPECT_EQ (crtRandDrawCount(), before);
    }
}

TEST (ArrangerFill, ThemesComeFromFlaggedSamplesThenMelodies)
{
    SamplePool pool;
    auto* flaggedMelody = pool.theme (1, { "piano" });
    auto* flaggedChords = pool.loop (2, LoopType::chords, { "oud" });
    flaggedChords->isTheme = true;
    auto* flaggedElsewhere = pool.theme (3, { "ney" }, { "X" });
    auto* melody = pool.loop (4, LoopType::melody, { "strings" });
    auto* otherMelody = pool.loop (5, LoopType::melody, { "woodwinds" });
    auto* chords = pool.loop (6, LoopType::chords, { "guitar" });
    auto* harpTheme = pool.loop (7, LoopType::chords, { "harp" });
    harpTheme->isTheme = true;
    auto* crash = pool.event (8, EventType::crash);
    auto* signature = pool.event (9, EventType::sonicSignature);

    struct Case
    {
        const char* what;
        ScorePartType type;
        Names names;
        std::vector<Sample*> candidates;
        int theme;
        std::vector<int> loops, events;
    };

    // With Y as its sole name the part is called Y, so the sample marked X drops out and melody 4
    // becomes the theme; samples without part names still fit. Harp theme 7 is missing from the
    // loops although it is no melody: a flagged sample that is not chosen does not become an
    // ordinary loop.
    const Case cases[] = {
        { "a flagged melody is the theme; other melodies are refused beside it",
          BuildUp, {}, { flaggedMelody, melody, chords, crash }, 1, { 6 }, { 8 } },
        { "beside a flagged non-melody theme a melody joins the loops",
          BuildUp, {}, { flaggedChords, melody, chords }, 2, { 4, 6 }, {} },
        { "without a flagged sample the first melody is the theme and the others go",
          BuildUp, {}, { melody, otherMelody, chords }, 4, { 6 }, {} },
        { "a flagged sample that does not fit is dropped, a melody takes its place",
          BuildUp, { "Y" }, { flaggedElsewhere, melody, chords }, 4, { 6 }, {} },
        { "a second flagged sample never reaches the lists",
          BuildUp, {}, { flaggedMelody, harpTheme, chords }, 1, { 6 }, {} },
        { "no theme and no melody: no theme",
          BuildUp, {}, { chords, crash }, -1, { 6 }, { 8 } },
        { "Sonic Logo parts search no theme",
          SonicLogo, {}, { flaggedMelody, melody, signature, crash }, -1, {}, { 9 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Score score;
        Arranger arranger (&score, 120.0, 24.0);
        // The part under test lies between two others, so it is not the last part, which would be
        // filled with other events.
        score.parts.push_back (makeScorePart (sectionAt (Start, 0)));
        score.parts.push_back (makeScorePart (sectionAt (c.type, 8, c.names)));
        score.parts.push_back (makeScorePart (sectionAt (Silence, 16)));

        arranger.fillPart (score.parts[1], c.candidates, false);

        const auto& part = score.parts[1];
        EXPECT_EQ (idOf (part.theme), c.theme);
        EXPECT_EQ (idsOf (part.loopList), c.loops);
        EXPECT_EQ (idsOf (part.eventList), c.events);
        EXPECT_FALSE (part.isLast);
    }
}

TEST (ArrangerFill, ClimaxPrefersKickThenBassLine)
{
    SamplePool pool;
    auto* chords = pool.loop (1, LoopType::chords, { "guitar" });
    auto* snare = pool.loop (2, LoopType::drums, { "snare" });
    auto* bass = pool.loop (3, LoopType::bassLine, { "bass" });
    auto* kick = pool.loop (4, LoopType::drums, { "kick" });
    auto* synth = pool.loop (5, LoopType::chords, { "synth" });

    Score score;
    Arranger arranger (&score, 120.0, 24.0);
    score.parts.push_back (makeScorePart (sectionAt (Climax, 16)));
    arranger.fillPart (score.parts[0], { chords, snare, bass, kick, synth }, false);

    EXPECT_EQ (idsOf (score.parts[0].loopList), (std::vector<int> { 4, 3, 1, 2, 5 }));
    EXPECT_TRUE (score.parts[0].isLast);

    EXPECT_TRUE (kickFirst (kick, bass));
    EXPECT_FALSE (kickFirst (bass, kick));
    // Sorting needs a comparison that is false for equal elements, so a kick must not come before
    // itself. Neither chords nor a kick is a bass line, so bassLineFirst() does not put the chords
    // first.
    EXPECT_FALSE (kickFirst (kick, kick));
    EXPECT_TRUE (bassLineFirst (bass, kick));
    EXPECT_FALSE (bassLineFirst (chords, kick));
}

//==============================================================================
TEST (ArrangerReshuffle, RefillsUntilTheFirstLoopIsNew)
{
    SamplePool pool;
    std::vector<Sample*> loops;

    for (int id = 1; id <= 5; ++id)
        loops.push_back (pool.loop (id, LoopType::chords, { "tag" + std::to_string (id) }));

    auto* crash = pool.event (9, EventType::crash);
    auto everything = loops;
    everything.push_back (crash);

    struct Case
    {
        const char* what;
        // Ids that the scripted shuffle brings to the front, one per call.
        std::vector<int> leadingIds;
        std::vector<Sample*> candidates;
        int trials;
        int firstLoop;
    };

    // Before the reshuffle the part holds loops 1, 2 and 3. With 2, 3 and 5 in front in turn, two
    // trials start with an old loop and the third with 5, which is new. Twelve entries of 1 exceed
    // the 10 trials, so the limit stops them and not the end of the script. A loop count other
    // than 3 ends the search even with old loop 1 in front.
    const Case cases[] = {
        { "a new loop at once", { 4 }, everything, 1, 4 },
        { "two old loops first, then a new one", { 2, 3, 5 }, everything, 3, 5 },
        { "always an old loop first: 10 trials", std::vector<int> (12, 1), everything, 10, 1 },
        { "another number of loops ends the trials", { 1 }, { loops[0], loops[1], crash }, 1, 1 },
        { "no loops ends the trials", { 9 }, { crash }, 1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Score score;
        Arranger arranger (&score, 120.0, 24.0);
        ScriptedShuffle shuffle { c.leadingIds };
        arranger.setShuffle (shuffle.function());

        // The last two arguments ask for a rebuild without reshuffling, which gives the middle
        // part a known filling to tell old loops from new ones.
        arranger.regenerate (everything, { sectionAt (Start, 0), sectionAt (Start, 8), sectionAt (BuildDown, 16) }, true, false);
        ASSERT_EQ (idsOf (score.parts[1].loopList), (std::vector<int> { 1, 2, 3 }));
        ASSERT_EQ (shuffle.calls, 0) << "no shuffle without reshuffling";

        arranger.reshufflePart (c.candidates, 1);

        EXPECT_EQ (shuffle.calls, c.trials);
        EXPECT_EQ (score.parts[1].loopList.empty() ? -1 : score.parts[1].loopList.front()->id, c.firstLoop);
    }
}

TEST (ArrangerReshuffle, NameDiffersFromBothNeighboursWhenTheDrawsAllow)
{
    const Names names { "A", "B", "C" };

    // Each start position of the sequence gives other draws; the expected
    // name and draw count follow from the values the part will see.
    for (int position = 0; position < 12; ++position)
    {
        SCOPED_TRACE (position);
        Score score;
        Arranger arranger (&score, 120.0, 24.0);
        arranger.setShuffle ([] (std::vector<Sample*>&) {});
        arranger.regenerate ({}, { sectionAt (Start, 0, names), sectionAt (BuildUp, 8, names), sectionAt (Silence, 16, names) }, true, false);
        // Without reshuffling the parts were named B, the second candidate. Neighbours set to A
        // and B leave C as the one name that differs from both.
        score.parts[0].currentPartName = "A";
        score.parts[2].currentPartName = "B";

        // Five attempts use at least five values, and a rejected 0 costs one more, so 40 leave
        // ample room.
        const auto upcoming = peekCrtRand (40, position);
        const auto expected = expectedReshuffledName (names, upcoming, "A", "B");
        // Read after the peek, which itself moves the sequence to the chosen position.
        const auto before = crtRandDrawCount();

        // Without candidates there are no loops, which ends the reshuffling after one trial, so
        // the name is chosen just once.
        arranger.reshufflePart ({}, 1);

        EXPECT_EQ (score.parts[1].currentPartName, expected.first);
        EXPECT_EQ (crtRandDrawCount() - before, expected.second);
    }
}

TEST (ArrangerReshuffle, IndexOutsideThePartsThrows)
{
    Score score;
    Arranger arranger (&score, 120.0, 24.0);
    arranger.regenerate ({}, { sectionAt (Start, 0), sectionAt (BuildUp, 8) }, true, false);

    for (const int index : { -1, 2, 100 })
    {
        SCOPED_TRACE (index);

        try
        {
            arranger.reshufflePart ({}, index);
            // Reached when nothing was thrown. It records a failure without leaving the loop, so
            // the remaining indices are still tried.
            ADD_FAILURE() << "no exception";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "invalid vector subscript");
        }
    }
}

//==============================================================================
class ArrangerUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These loops carry both P and Q, so they fit a part whichever of the two names it draws.
        for (int id = 1; id <= 6; ++id)
            samples.push_back (pool.loop (id, LoopType::chords, { "tag" + std::to_string (id) }, { "P", "Q" }));

        samples.push_back (pool.event (10, EventType::crash));
        samples.push_back (pool.event (11, EventType::phrase));
        samples.push_back (pool.event (12, EventType::riser));

        // Reversing marks a reshuffled filling: its loops come from the end of the list.
        arranger.setShuffle ([] (std::vector<Sample*>& list) { std::reverse (list.begin(), list.end()); });
    }

    SamplePool pool;
    std::vector<Sample*> samples;
    Score score;
    Arranger arranger { &score, 120.0, 60.0 };
};

TEST_F (ArrangerUpdate, KeepsPartsByIdFillsNewOnesAndDropsVanishedOnes)
{
    const Names names { "P", "Q" };
    auto start = sectionAt (Start, 0, names);
    auto buildUp = sectionAt (BuildUp, 8, names);
    auto climax = sectionAt (Climax, 16, names);
    arranger.regenerate (samples, { start, buildUp, climax }, true, false);

    // Copies, not references: the update changes the list of parts, and references into it could
    // end up on another part.
    const auto oldStart = score.parts[0];
    const auto oldBuildUp = score.parts[1];
    ASSERT_EQ (score.parts[2].currentPartName, "Q");

    // Start becomes Silence, Build Up moves to 24, Climax goes, a Build Down
    // comes at 12 and a Build Up at 40.
    start.type = Silence;
    // Moves the section behind the new Build Down. Its id stays the same, and the id ties it to
    // its old part.
    buildUp.scoreTime = scoreTimeFromBeats (24);
    auto buildDown = sectionAt (BuildDown, 12, names);
    auto ending = sectionAt (BuildUp, 40, names);

    // Two choices of at most five attempts need at most ten values, since with 2 names none is
    // rejected.
    const auto upcoming = peekCrtRand (20);
    const auto before = crtRandDrawCount();
    arranger.updateFromSections (samples, { start, buildDown, buildUp, ending });

    ASSERT_EQ (score.parts.size(), 4u);
    const std::vector<int> ids { score.parts[0].section.id, score.parts[1].section.id, score.parts[2].section.id, score.parts[3].section.id };
    EXPECT_EQ (ids, (std::vector<int> { start.id, buildDown.id, buildUp.id, ending.id }));

    for (const auto* kept : { &score.parts[0], &score.parts[2] })
    {
        const auto& old = kept == &score.parts[0] ? oldStart : oldBuildUp;
        EXPECT_EQ (kept->loopList, old.loopList);
        EXPECT_EQ (kept->eventList, old.eventList);
        EXPECT_EQ (kept->theme, old.theme);
        EXPECT_EQ (kept->currentPartName, old.currentPartName);
        EXPECT_EQ (kept->loopCount, old.loopCount);
        EXPECT_EQ (kept->eventCount, old.eventCount);
    }

    EXPECT_EQ (score.parts[0].section.type, Silence) << "the new section copy, contents kept";
    EXPECT_EQ (score.parts[2].section.scoreTime.toBeats(), 24.0);

    // A new part's neighbour is the part last in the list when it is filled:
    // for the Build Down the Climax ("Q"), which is dropped afterwards; for
    // the Build Up at 40 the Build Down, appended just before it.
    const auto buildDownName = expectedReshuffledName (names, upcoming, "Q", "");
    // The second choice goes on where the first stopped, so the values used by the first are
    // dropped.
    std::vector<int> rest (upcoming.begin() + buildDownName.second, upcoming.end());
    const auto endingName = expectedReshuffledName (names, rest, buildDownName.first, "");
    EXPECT_EQ (score.parts[1].currentPartName, buildDownName.first);
    EXPECT_EQ (score.parts[3].currentPartName, endingName.first);
    // The names account for the whole count. The last part holds a phrase with room for a random
    // start, which a layout would draw, so updateFromSections() does not lay out the events; that
    // takes a separate layoutEvents().
    EXPECT_EQ (crtRandDrawCount() - before, buildDownName.second + endingName.second);

    // Reshuffled candidates (reversed here): the last loops come first.
    EXPECT_EQ (idsOf (score.parts[1].loopList), (std::vector<int> { 6, 5, 4 }));

    // The new last part was filled while it was not yet in the list, so not
    // as the last part: it took a riser and a phrase, not only a crash.
    EXPECT_EQ (idsOf (score.parts[3].eventList), (std::vector<int> { 12, 11 }));

    for (size_t i = 0; i < score.parts.size(); ++i)
        EXPECT_EQ (score.parts[i].isLast, i == 3) << i;
}

TEST_F (ArrangerUpdate, PartsWithEqualStartsKeepTheirOrder)
{
    // Many parts with few distinct starts: an unstable sort reorders them.
    std::vector<Section> sections;

    // Starts run 0, 8, 16, 24 and round again, so twelve sections share each start.
    for (int i = 0; i < 48; ++i)
        sections.push_back (sectionAt (Start, 8 * (i % 4)));

    arranger.regenerate ({}, sections, true, false);

    // Sorted stably, the sections at beat 0 come as number 0, 4, 8 and so on; the update has to
    // leave the parts in this same order.
    auto sorted = sections;
    std::stable_sort (sorted.begin(), sorted.end(), compareSectionsByTime);
    arranger.updateFromSections ({}, sorted);

    ASSERT_EQ (score.parts.size(), sorted.size());

    for (size_t i = 0; i < sorted.size(); ++i)
        EXPECT_EQ (score.parts[i].section.id, sorted[i].id) << i;

    EXPECT_TRUE (score.parts.back().isLast);
}

TEST_F (ArrangerUpdate, FindsPartsByExactStart)
{
    auto offBeat = sectionAt (Silence, 8);
    // Two parts now start within the same beat, at 8 and 8.5, so the lookup has to compare the
    // offset too.
    offBeat.scoreTime.offset = 0.5;
    arranger.regenerate ({}, { sectionAt (Start, 0), sectionAt (BuildUp, 8), offBeat }, true, false);

    EXPECT_EQ (arranger.findPartAt (scoreTimeFromBeats (8)), &score.parts[1]);
    EXPECT_EQ (arranger.findPartAt (offBeat.scoreTime), &score.parts[2]);
    // Beat 9 lies inside the part that starts at 8.5, yet nothing is found: the lookup goes by
    // start, not by the span a part covers.
    EXPECT_EQ (arranger.findPartAt (scoreTimeFromBeats (9)), nullptr);
}

TEST_F (ArrangerUpdate, RegenerateWithoutRebuildLeavesTheScore)
{
    arranger.regenerate (samples, { sectionAt (Start, 0), sectionAt (BuildUp, 8) }, true, false);
    const auto parts = score.parts.size();
    const auto events = score.events.size();
    const auto before = crtRandDrawCount();

    // The third argument rules out a rebuild, and it wins over the request to reshuffle in the
    // fourth. The section list differs so that a rebuild would show.
    arranger.regenerate (samples, { sectionAt (Climax, 0) }, false, true);

    EXPECT_EQ (score.parts.size(), parts);
    EXPECT_EQ (score.events.size(), events);
    EXPECT_EQ (score.parts[1].section.type, BuildUp);
    EXPECT_EQ (crtRandDrawCount(), before);
}

//==============================================================================
TEST (ArrangerDraws, EachOperationConsumesItsDraws)
{
    SamplePool pool;
    auto* chords = pool.loop (1, LoopType::chords, { "guitar" });
    auto* phrase = pool.event (2, EventType::phrase);
    auto* pointedPhrase = pool.event (3, EventType::phrase);
    pointedPhrase->riserPoint = scoreTimeFromBeats (2);
    const std::vector<Sample*> plain { chords };

    // The parts start at 0, 8, 16, 32 and 40, and the 48 s set below end on beat 96. Without names
    // there is nothing to choose from, so naming costs no draws.
    auto fiveSections = [] (Names names = {})
    {
        return std::vector<Section> { sectionAt (Start, 0, names), sectionAt (BuildUp, 8, names), sectionAt (Climax, 16, names),
                                      sectionAt (BuildDown, 32, names), sectionAt (SonicLogo, 40, names) };
    };

    struct Case
    {
        const char* what;
        std::function<void (Arranger&, Score&)> operation;
        long long draws;
    };

    // The third case adds up to 5: two for the Climax part's count and one phrase start each for
    // Build Up, Climax and Build Down. A lone name costs no draw even with reshuffling. In the
    // layout case the parts run from 8 to 24, 24 to 26 and 26 to 96, and just the first phrase
    // draws.
    const Case cases[] = {
        { "a full generation: the Climax part's count twice",
          [&] (Arranger& a, Score&) { a.regenerate (plain, fiveSections(), true, false); }, 2 },
        { "reshuffling with single names draws no names",
          [&] (Arranger& a, Score&) { a.regenerate (plain, fiveSections ({ "A" }), true, true); }, 2 },
        { "every phrase with room draws its start (Build Up, Climax, Build Down)",
          [&] (Arranger& a, Score&) { a.regenerate ({ chords, phrase }, fiveSections(), true, false); }, 5 },
        { "a layout draws once per phrase with room",
          [&] (Arranger& a, Score& s)
          {
              s.parts.push_back (makeScorePart (sectionAt (BuildUp, 8)));
              s.parts.push_back (makeScorePart (sectionAt (BuildUp, 24)));
              s.parts.push_back (makeScorePart (sectionAt (BuildUp, 26)));
              s.parts[0].eventList = { phrase };          // 16 beats: room
              s.parts[1].eventList = { phrase };          // 2 beats: none
              s.parts[2].eventList = { pointedPhrase };   // riser point: no draw
              a.layoutEvents();
          },
          1 },
        { "adding a Climax: its count twice; adding a Start: nothing",
          [&] (Arranger& a, Score&) { a.updateFromSections (plain, { sectionAt (Start, 0, { "A" }), sectionAt (Climax, 8, { "A" }) }); }, 2 },
        { "making and filling a Climax part without reshuffling",
          [&] (Arranger& a, Score& s)
          {
              s.parts.push_back (makeScorePart (sectionAt (Climax, 8)));
              a.fillPart (s.parts[0], plain, false);
          },
          2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Starts the sequence afresh, so a case gives the same result wherever it stands in the
        // table.
        resetCrtRandToStartUp();
        Score score;
        Arranger arranger (&score, 120.0, 48.0);
        arranger.setShuffle ([] (std::vector<Sample*>&) {});

        const auto before = crtRandDrawCount();
        c.operation (arranger, score);
        EXPECT_EQ (crtRandDrawCount() - before, c.draws);
    }
}

TEST (ArrangerDraws, RandomIntDrawsOnlyForARange)
{
    resetCrtRandToStartUp();
    const auto upcoming = peekCrtRand (2);

    // A range of one value, or a reversed one, gives back the first argument and leaves the
    // sequence untouched.
    EXPECT_EQ (randomInt (7, 7), 7);
    EXPECT_EQ (randomInt (9, 3), 9);
    EXPECT_EQ (crtRandDrawCount(), crtRandStartUpDraws);

    // Both bounds are included: 16 to 24 and -4 to 4 are nine values each, hence the remainder by
    // 9.
    EXPECT_EQ (randomInt (16, 24), 16 + upcoming[0] % 9);
    EXPECT_EQ (randomInt (-4, 4), -4 + upcoming[1] % 9);
    EXPECT_EQ (crtRandDrawCount(), crtRandStartUpDraws + 2);

    // The difference of these bounds, 4294967294, does not fit a 32-bit int. The upper bound is
    // the largest such int, so a result outside the range could only be -2147483648, which the
    // check below rules out.
    const auto wide = randomInt (-2147483647, 2147483647);
    EXPECT_GE (wide, -2147483647);
}
