// Whole arrangements of a small fixed package, compared with arrangements
// worked out by hand. The portable one depends on no random draw; the other
// pins the draws of the unseeded C library sequence after start-up.

#include "model/arrangement/Arranger.h"

#include "model/catalogue/Package.h"
#include "model/arrangement/ScorePartRules.h"
#include "support/ArrangerTestSupport.h"
#include "support/SamplePool.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/** One line per part (type, name, theme, loops, events), then one per event
    (start, length, sample, fade) in beats. */
std::string describe (const Score& score)
{
    std::ostringstream text;

    auto list = [&text] (const std::vector<Sample*>& samples)
    {
        text << "[";
        for (size_t i = 0; i < samples.size(); ++i)
            text << (i > 0 ? " " : "") << idOf (samples[i]);
        text << "]";
    };

    for (const auto& part : score.parts)
    {
        text << scorePartTypeName (part.section.type) << " '" << part.currentPartName << "' theme " << idOf (part.theme) << " loops ";
        list (part.loopList);
        text << " events ";
        list (part.eventList);
        text << (part.isLast ? " last" : "") << "\n";
    }

    for (const auto& event : score.events)
        text << event.start.toBeats() << " +" << event.length.toBeats() << " #" << idOf (event.sample)
             << " fade " << event.fadeOutTime.toBeats() << "\n";

    return text.str();
}

class GoldenPackage
{
public:
    GoldenPackage()
    {
        package.tempo = 120;
        package.introParts = { "Intro" };
        package.climaxParts = { "Peak" };
        package.sonicLogo->id = 100;
        package.sonicLogo->lengthInSamples = SamplePool::fourBeatsAt120;
        package.sonicLogo->sampleRate = 44100.0;

        auto* kick = pool.loop (1, LoopType::drums, { "kick" }, { "Verse", "Peak" });
        kick->transients = { 0, 11025, 44100 };
        auto* snare = pool.loop (2, LoopType::drums, { "snare", "hat" }, { "Bridge" });
        auto* bass = pool.loop (3, LoopType::bassLine, { "bass" });
        auto* piano = pool.loop (4, LoopType::chords, { "piano" }, { "Verse" });
        auto* strings = pool.loop (5, LoopType::melody, { "strings" });
        auto* theme = pool.theme (6, { "synth" });
        auto* guitar = pool.loop (7, LoopType::chords, { "guitar" }, { "Intro" });
        auto* riser = pool.event (8, EventType::riser);
        auto* fill = pool.event (9, EventType::fill);
        fill->lengthInSamples = 2 * 22050;
        auto* crash = pool.event (10, EventType::crash);
        crash->lengthInSamples = 3 * 22050;
        auto* oud = pool.loop (11, LoopType::chords, { "oud" }, { "Peak" });
        oud->transients = { 0, 30000 };

        package.samples = { kick, snare, bass, piano, strings, theme, guitar, riser, fill, crash, oud };
    }

    /** Start at 0, Build Up at 8 (theme), Climax at 16 (theme), Build Down
        at 30, Sonic Logo at 40, named as the Song names them. */
    std::vector<Section> sections()
    {
        std::vector<Section> list { sectionAt (Start, 0), sectionAt (BuildUp, 8), sectionAt (Climax, 16),
                                    sectionAt (BuildDown, 30), sectionAt (SonicLogo, 40) };
        list[1].usesTheme = true;
        list[2].usesTheme = true;

        for (auto& section : list)
            assignCandidatePartNames (package, section);

        return list;
    }

    SamplePool pool;
    Package package;
};
} // namespace

TEST (ArrangerGolden, PortableArrangementOfAFixedPackage)
{
    const std::string expected =
        "Start 'Intro' theme 6 loops [3 7] events [8]\n"
        "Build Up 'Bridge' theme 6 loops [2 3] events [8 9]\n"
        "Climax 'Peak' theme 6 loops [1 3 11] events [8 9]\n"
        "Build Down 'Intro' theme 6 loops [7] events [8 9]\n"
        "Sonic Logo 'Bridge' theme -1 loops [] events [100] last\n"
        // Start, 0 .. 8
        "0 +8 #3 fade 0\n"
        "0 +8 #7 fade 0\n"
        "4 +4 #8 fade 0\n"
        // Build Up, 8 .. 16, with its theme
        "8 +8 #2 fade 0\n"
        "8 +8 #3 fade 0\n"
        "12 +4 #8 fade 0\n"
        "14 +2 #9 fade 0\n"
        "8 +8 #6 fade 0\n"
        // Climax, 16 .. 30: 14 beats, so loops with transients are cut
        "16 +14 #1 fade 0.0625\n"
        "16 +14 #3 fade 0\n"
        "16 +13.3605 #11 fade 0.125\n"
        "26 +4 #8 fade 0\n"
        "28 +2 #9 fade 0\n"
        "16 +14 #6 fade 0\n"
        // Build Down, 30 .. 40
        "30 +10 #7 fade 0\n"
        "36 +4 #8 fade 0\n"
        "38 +2 #9 fade 0\n"
        // Sonic Logo, 40 .. 48 (24 s)
        "40 +4 #100 fade 0\n";

    std::set<int> climaxCounts;

    // Wherever the random sequence stands, the arrangement is the same.
    for (int position = 0; position < 6; ++position)
    {
        SCOPED_TRACE (position);
        GoldenPackage golden;
        startCrtRandAt (position);

        Score score;
        Arranger arranger (&score, golden.package.tempo, 24.0);
        arranger.regenerate (collectSamples (golden.package), golden.sections(), true, false);

        EXPECT_EQ (describe (score), expected);
        climaxCounts.insert (score.parts[2].loopCount);

        // The same twice over: no reshuffle, no other source of change.
        Score again;
        Arranger (&again, golden.package.tempo, 24.0).regenerate (collectSamples (golden.package), golden.sections(), true, false);
        EXPECT_EQ (describe (again), expected);
    }

    EXPECT_GT (climaxCounts.size(), 1u) << "the Climax count varied, the arrangement did not";
}

TEST (ArrangerGolden, PinnedToTheCLibrarySequenceAfterStartUp)
{
    GoldenPackage golden;
    auto& pool = golden.pool;
    auto& samples = golden.package.samples;

    auto* phrase = pool.event (16, EventType::phrase, { "Peak" });
    phrase->lengthInSamples = 8 * 22050;
    samples.insert (samples.begin() + 7, phrase);   // before the riser
    samples.push_back (pool.loop (12, LoopType::drums, { "clap" }));
    samples.push_back (pool.loop (13, LoopType::chords, { "harp" }));
    samples.push_back (pool.loop (14, LoopType::chords, { "ney" }));
    samples.push_back (pool.loop (15, LoopType::drums, { "tom" }));

    const auto sections = golden.sections();
    resetCrtRandToStartUp();

    Score score;
    Arranger arranger (&score, golden.package.tempo, 24.0);
    arranger.regenerate (collectSamples (golden.package), sections, true, false);

    // Draw 67 (805750846) made the Climax part's first count; draw 68
    // (1632621729) the one it was filled with: 5 + 1632621729 % 4 = 6.
    const auto& climax = score.parts[2];
    EXPECT_EQ (climax.loopCount, 6);
    EXPECT_EQ (scorePartTypes[Climax]->loops.value, 6);
    EXPECT_EQ (idsOf (climax.loopList), (std::vector<int> { 1, 3, 11, 12, 13, 14 }));
    EXPECT_EQ (idsOf (climax.eventList), (std::vector<int> { 16, 8 }));

    // Draw 69 (1100661313) placed the phrase: 16 + 1100661313 % (22 - 16 + 1).
    const ScoreEvent* placedPhrase = nullptr;

    for (const auto& event : score.events)
        if (event.sample == phrase)
            placedPhrase = &event;

    ASSERT_NE (placedPhrase, nullptr);
    EXPECT_EQ (placedPhrase->start.toBeats(), 19.0);
    EXPECT_EQ (placedPhrase->length.toBeats(), 8.0);
    EXPECT_EQ (crtRandDrawCount(), 69);
    EXPECT_EQ (crtRand(), 1433925857) << "the 70th value comes next";

    // A layout alone moves the phrase on: the 71st value (1141616124).
    startCrtRandAt (4);
    arranger.layoutEvents();

    for (const auto& event : score.events)
    {
        if (event.sample == phrase)
        {
            EXPECT_EQ (event.start.toBeats(), 16.0 + 1141616124 % 7);
        }
    }
}
