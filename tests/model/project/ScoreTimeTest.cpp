/*
 * Pins down how a position in bars and beats is written, parsed and converted to and from seconds,
 * with 4 beats to a bar. Before the start the bar is negative while the beat still counts
 * forwards, so one beat before 0 is bar -1, beat 3.
 */
#include "model/project/ScoreTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

TEST (ScoreTime, FormatAndParseRoundTrip)
{
    struct Case { int bar, beat; const char* text; };
    const Case cases[] = {
        { 0, 0, "" }, { 2, 3, "2.3" }, { 0, 3, "0.3" }, { 5, 0, "5.0" }, { -1, 3, "-1.3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (formatScoreTime ({ c.bar, c.beat, 0.0 }), c.text);
        const auto parsed = parseScoreTime (c.text);
        EXPECT_EQ (parsed.bar, c.bar);
        EXPECT_EQ (parsed.beat, c.beat);
        EXPECT_EQ (parsed.offset, 0.0);
    }

    EXPECT_EQ (formatScoreTime ({ 0, 0, 0.5 }), "") << "the offset is never written";
    EXPECT_EQ (formatScoreTime ({ 1, 2, 0.5 }), "1.2");
}

TEST (ScoreTime, ParseFollowsIntegerConversionRules)
{
    struct Case { const char* text; int bar, beat; };
    // The beat comes from the last field, so 1.2.3 gives 1 and 3, and nothing after the dot means
    // beat 0. Leading space and a sign are allowed, and a number ends at the first character that
    // is not a digit, so 4a counts as 4.
    const Case cases[] = {
        { "7", 7, 0 }, { "7.", 7, 0 }, { "1.2.3", 1, 3 }, { " 4.1", 4, 1 }, { "4a.1b", 4, 1 }, { "+3.-2", 3, -2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto parsed = parseScoreTime (c.text);
        EXPECT_EQ (parsed.bar, c.bar);
        EXPECT_EQ (parsed.beat, c.beat);
    }

    // An empty field before the last dot is refused, as in 1..2, while 7. is accepted.
    for (const auto* bad : { ".5", "x.1", "1..2", "." })
        EXPECT_THROW (parseScoreTime (bad), std::invalid_argument) << bad;

    EXPECT_THROW (parseScoreTime ("99999999999.0"), std::out_of_range);
}

TEST (ScoreTime, BeatsAndSeconds)
{
    EXPECT_DOUBLE_EQ ((ScoreTime { 2, 3, 0.5 }).toBeats(), 11.5);
    EXPECT_DOUBLE_EQ ((ScoreTime { -1, 3, 0.0 }).toBeats(), -1.0);
    EXPECT_DOUBLE_EQ ((ScoreTime { 2, 0, 0.0 }).toSeconds (120.0), 4.0);

    // A bar read from a file can be anything; the key must not overflow.
    const ScoreTime huge { std::numeric_limits<int>::max(), 3, 0.0 };
    EXPECT_DOUBLE_EQ (huge.toBeats(), 4.0 * std::numeric_limits<int>::max() + 3.0);
}

TEST (ScoreTime, FromSecondsRoundsHalvesAwayFromZero)
{
    struct Case { double bpm, seconds; int bar, beat; };
    // At 120 bpm 1.25 s is 2.5 beats and rounds to 3; -0.25 s is -0.5 beats and rounds to -1,
    // which is bar -1, beat 3.
    const Case cases[] = {
        { 120, 1.24, 0, 2 }, { 120, 1.25, 0, 3 }, { 120, 2.0, 1, 0 }, { 120, -0.5, -1, 3 },
        { 120, -0.25, -1, 3 }, { 90, 10.0, 3, 3 }, { 120, 0.0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.seconds << " s at " << c.bpm);
        const auto t = scoreTimeFromSeconds (c.bpm, c.seconds);
        EXPECT_EQ (t.bar, c.bar);
        EXPECT_EQ (t.beat, c.beat);
        EXPECT_EQ (t.offset, 0.0);
    }
}

TEST (ScoreTime, FromSecondsSurvivesDegenerateInput)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // std::pair on the first entry gives the list its element type.
    for (const auto& [bpm, seconds] : { std::pair { 0.0, 10.0 }, { 120.0, nan }, { 120.0, 1e300 }, { -120.0, 1.0 } })
    {
        SCOPED_TRACE (::testing::Message() << seconds << " s at " << bpm);
        const auto t = scoreTimeFromSeconds (bpm, seconds);
        EXPECT_GE (t.beat, 0);
        EXPECT_LE (t.beat, 3);
    }
}
