#include "model/project/SectionTiming.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
ScoreTime at (int bar, int beat = 0, double offset = 0.0)
{
    ScoreTime time;
    time.bar = bar;
    time.beat = beat;
    time.offset = offset;
    return time;
}

std::vector<ScoreTime> newProject (int count = 5)
{
    return std::vector<ScoreTime> (static_cast<size_t> (count));
}

std::vector<std::pair<int, int>> barsAndBeats (const std::vector<ScoreTime>& starts)
{
    std::vector<std::pair<int, int>> result;

    for (const auto& start : starts)
    {
        EXPECT_EQ (start.offset, 0.0);
        result.emplace_back (start.bar, start.beat);
    }

    return result;
}

using BarsAndBeats = std::vector<std::pair<int, int>>;
} // namespace

TEST (SectionTiming, DefaultLayoutSpreadsANewProjectOverTheVideo)
{
    struct Case
    {
        const char* name;
        double seconds, bpm;
        bool removesFourth;
        BarsAndBeats starts;
    };

    const Case cases[] = {
        { "15 s at 120 bpm: four sections", 15.0, 120.0, true, { { 0, 0 }, { 1, 0 }, { 3, 0 }, { 5, 0 } } },
        { "60 s at 100 bpm: 18 / 4 rounds up", 60.0, 100.0, false, { { 0, 0 }, { 5, 0 }, { 11, 0 }, { 19, 0 }, { 23, 0 } } },
        { "60 s at 90 bpm", 60.0, 90.0, false, { { 0, 0 }, { 4, 0 }, { 10, 0 }, { 17, 0 }, { 20, 0 } } },
        { "15 s at 90 bpm", 15.0, 90.0, true, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 4, 0 } } },
        { "exactly 20 s counts as short", 20.0, 120.0, true, { { 0, 0 }, { 2, 0 }, { 5, 0 }, { 8, 0 } } },
        // Bars that would put two sections on one start (0, 0, 1, 1 here)
        // give each section 2 beats instead, the last one the rest.
        { "8 s at 90 bpm: 12 beats", 8.0, 90.0, true, { { 0, 0 }, { 0, 2 }, { 1, 0 }, { 1, 2 } } },
        { "12 s at 90 bpm: bars 0, 1, 1, 2", 12.0, 90.0, true, { { 0, 0 }, { 1, 0 }, { 1, 2 }, { 2, 0 } } },
        // Shorter than its last 9 beats: the shares put every section at the
        // start; they are spread over the beats there are.
        { "4.5 s at 120 bpm, exactly 9 beats", 4.5, 120.0, true, { { 0, 0 }, { 0, 2 }, { 1, 0 }, { 1, 2 } } },
        { "3 s at 120 bpm: a beat each", 3.0, 120.0, true, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } } },
        // Less than a beat per section: nothing to spread them over.
        { "1.5 s at 120 bpm: 3 beats for 4 sections", 1.5, 120.0, true, { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = retimeSections (newProject(), SectionPlacement::keepShares, c.seconds, c.bpm, 0.0, 0.0);
        EXPECT_EQ (result.removeFourth, c.removesFourth);
        EXPECT_EQ (barsAndBeats (result.starts), c.starts);
        EXPECT_EQ (result.brandMelodySection, 2);
    }
}

TEST (SectionTiming, DefaultLayoutOfUnusualSectionCounts)
{
    // Three sections on a short video keep all three (there is no fourth to
    // remove) and take the first three shares.
    const auto three = retimeSections (newProject (3), SectionPlacement::keepShares, 15.0, 120.0, 0.0, 0.0);
    EXPECT_FALSE (three.removeFourth);
    EXPECT_EQ (barsAndBeats (three.starts), (BarsAndBeats{ { 0, 0 }, { 1, 0 }, { 3, 0 } }));
    EXPECT_EQ (three.brandMelodySection, 2);

    // Two sections have no third to carry the brand melody.
    const auto two = retimeSections (newProject (2), SectionPlacement::keepShares, 60.0, 100.0, 0.0, 0.0);
    EXPECT_EQ (barsAndBeats (two.starts), (BarsAndBeats{ { 0, 0 }, { 5, 0 } }));
    EXPECT_EQ (two.brandMelodySection, -1);

    // More sections than shares are spread evenly up to the last share, in order.
    const auto seven = retimeSections (newProject (7), SectionPlacement::keepShares, 60.0, 100.0, 0.0, 0.0);
    ASSERT_EQ (seven.starts.size(), 7u);
    EXPECT_EQ (seven.starts.front().bar, 0);
    EXPECT_EQ (seven.starts.back().bar, 23);

    for (size_t i = 1; i < seven.starts.size(); ++i)
        EXPECT_GT (seven.starts[i].toBeats(), seven.starts[i - 1].toBeats());
}

TEST (SectionTiming, ANewVideoKeepsEachSectionsShare)
{
    // Starts at 0, 8 and 16 s of a 32-s video at 120 bpm, on a 64-s video:
    // 0, 16 and 32 s, which at 120 bpm are bars 0, 8 and 16.
    const std::vector<ScoreTime> starts{ at (0), at (4), at (8) };
    const auto longer = retimeSections (starts, SectionPlacement::keepShares, 64.0, 120.0, 120.0, 32.0);
    EXPECT_FALSE (longer.removeFourth);
    EXPECT_EQ (longer.brandMelodySection, -1);
    EXPECT_EQ (barsAndBeats (longer.starts), (BarsAndBeats{ { 0, 0 }, { 8, 0 }, { 16, 0 } }));

    // Snapped to whole bars: 6 s at 120 bpm on a 10-s video of a 20-s one is
    // 3 s, 6 beats, bar round (1.5) = 2.
    const auto snapped = retimeSections ({ at (0), at (3) }, SectionPlacement::keepShares, 10.0, 120.0, 120.0, 20.0);
    EXPECT_EQ (barsAndBeats (snapped.starts), (BarsAndBeats{ { 0, 0 }, { 2, 0 } }));
}

TEST (SectionTiming, NoSectionIsLeftWithoutTimeWhereTheVideoHoldsThemAll)
{
    struct Case
    {
        const char* name;
        std::vector<ScoreTime> starts;
        SectionPlacement placement;
        double seconds, bpm, oldBpm, oldSeconds;
        BarsAndBeats expected;
    };

    const Case cases[] = {
        // Beats 4 and 6 at 140 bpm are 1.71 and 2.57 s, both beat 4 at 90.
        { "a package change from 140 to 90 bpm", { at (0), at (1), at (1, 2) }, SectionPlacement::keepSeconds,
          30.0, 90.0, 140.0, 30.0, { { 0, 0 }, { 1, 0 }, { 1, 2 } } },
        // Bars 0, 4 and 8 of 32 s on a video of 4 s: bars 0, 1 and 1.
        { "a much shorter video", { at (0), at (4), at (8) }, SectionPlacement::keepShares,
          4.0, 120.0, 120.0, 32.0, { { 0, 0 }, { 1, 0 }, { 1, 2 } } },
        // The last start at the very end of the video goes back 2 beats.
        { "the last section at the end", { at (0), at (2), at (4) }, SectionPlacement::keepShares,
          8.0, 120.0, 120.0, 8.0, { { 0, 0 }, { 2, 0 }, { 3, 2 } } },
        // Starts at least 2 beats apart are left alone.
        { "already apart", { at (0), at (0, 2), at (1, 1) }, SectionPlacement::keepSeconds,
          30.0, 120.0, 120.0, 30.0, { { 0, 0 }, { 0, 2 }, { 1, 2 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = retimeSections (c.starts, c.placement, c.seconds, c.bpm, c.oldBpm, c.oldSeconds);
        EXPECT_EQ (barsAndBeats (result.starts), c.expected);
    }
}

TEST (SectionTiming, APackageChangeKeepsSecondsOnEvenBeats)
{
    struct Case
    {
        const char* name;
        ScoreTime start;
        double oldBpm, bpm;
        std::pair<int, int> expected;
    };

    const Case cases[] = {
        { "bar 4 from 120 to 100 bpm: b 13, u 14", at (4), 120.0, 100.0, { 3, 2 } },
        { "bar 2 beat 1 from 120 to 90 bpm: b 7, u 8", at (2, 1), 120.0, 90.0, { 2, 0 } },
        { "the same tempo snaps an odd beat up", at (1, 1), 120.0, 120.0, { 1, 2 } },
        { "0 stays 0", at (0), 90.0, 128.0, { 0, 0 } },
        // No rebuild had a video length yet: the old tempo is taken as the new.
        { "an old tempo of 0 counts as the new one", at (3, 2), 0.0, 128.0, { 3, 2 } },
        { "a start before 0 comes to 0", at (-1, 2), 120.0, 120.0, { 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = retimeSections ({ c.start }, SectionPlacement::keepSeconds, 30.0, c.bpm, c.oldBpm, 30.0);
        EXPECT_FALSE (result.removeFourth);
        EXPECT_EQ (result.brandMelodySection, -1);
        EXPECT_EQ (barsAndBeats (result.starts), (BarsAndBeats{ c.expected }));
    }
}

TEST (SectionTiming, NothingMovesWithoutALengthOrATempoOrWhenBeatsAreKept)
{
    const std::vector<ScoreTime> starts{ at (0), at (2, 3, 0.25), at (7, 1) };
    const std::vector<ScoreTime> fresh = newProject();

    struct Case
    {
        const char* name;
        SectionPlacement placement;
        double seconds, bpm, oldBpm, oldSeconds;
    };

    const Case cases[] = {
        { "kept beats", SectionPlacement::keepBeats, 60.0, 120.0, 90.0, 30.0 },
        { "no video", SectionPlacement::keepShares, 0.0, 120.0, 90.0, 30.0 },
        { "a tempo of 0", SectionPlacement::keepShares, 60.0, 0.0, 90.0, 30.0 },
        { "a tempo of 0, seconds kept", SectionPlacement::keepSeconds, 60.0, 0.0, 90.0, 30.0 },
        { "a length that is not a number", SectionPlacement::keepSeconds, std::nan (""), 120.0, 90.0, 30.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (const auto* list : { &starts, &fresh })
        {
            const auto result = retimeSections (*list, c.placement, c.seconds, c.bpm, c.oldBpm, c.oldSeconds);
            EXPECT_FALSE (result.removeFourth);
            EXPECT_EQ (result.brandMelodySection, -1);
            ASSERT_EQ (result.starts.size(), list->size());

            for (size_t i = 0; i < list->size(); ++i)
                EXPECT_EQ (result.starts[i].toBeats(), (*list)[i].toBeats());
        }
    }

    // A share of an old length of 0 is taken of the new length.
    const auto noOldLength = retimeSections ({ at (0), at (4) }, SectionPlacement::keepShares, 32.0, 120.0, 120.0, 0.0);
    EXPECT_EQ (barsAndBeats (noOldLength.starts), (BarsAndBeats{ { 0, 0 }, { 4, 0 } }));
}

TEST (SectionTiming, TheDefaultLayoutIsRecognisedByStartsWithinABeatOfZero)
{
    EXPECT_TRUE (isDefaultLayout ({}));
    EXPECT_TRUE (isDefaultLayout (newProject()));
    EXPECT_TRUE (isDefaultLayout ({ at (0), at (0, 0, 0.75) }));
    EXPECT_FALSE (isDefaultLayout ({ at (0), at (0, 1) }));
    EXPECT_FALSE (isDefaultLayout ({ at (0), at (1) }));
    // Starts that cancel out are not all at 0.
    EXPECT_FALSE (isDefaultLayout ({ at (0, 1), at (-1, 3) }));

    EXPECT_DOUBLE_EQ (shareBeforeLastNineBeats (15.0, 120.0), 0.7);
    EXPECT_DOUBLE_EQ (shareBeforeLastNineBeats (3.0, 120.0), 0.0);
    EXPECT_DOUBLE_EQ (shareBeforeLastNineBeats (0.0, 120.0), 0.0);
}
