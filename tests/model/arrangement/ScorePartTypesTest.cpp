/*
 * Checks the table of section types, its lookups by name and index, and the random counts behind
 * it. A CountRange draws its value when it is built, and a ScorePartTypeInfo built from ranges
 * draws again. The tests therefore measure how many values of the shared sequence each
 * construction uses, by resetting the sequence and comparing what comes next.
 */
#include "model/arrangement/RandomSource.h"
#include "model/arrangement/ScorePartTypes.h"

#include <gtest/gtest.h>

TEST (ScorePartTypes, TableRows)
{
    struct Row { const char* name; int loopsMin, loopsMax, eventsMin, eventsMax; };
    const Row expected[] = {
        { "Start", 3, 3, 1, 1 },    { "Build Up", 5, 5, 2, 2 },   { "Climax", 5, 8, 2, 2 },
        { "Build Down", 3, 3, 2, 2 }, { "Sonic Logo", 0, 0, 1, 1 }, { "Silence", 0, 0, 2, 2 },
    };

    // Fatal, because the loop below indexes six entries.
    ASSERT_EQ (scorePartTypes.size(), 6u);

    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        const auto& info = *scorePartTypes[i];
        EXPECT_EQ (info.name, expected[i].name);
        EXPECT_EQ (info.loops.min, expected[i].loopsMin);
        EXPECT_EQ (info.loops.max, expected[i].loopsMax);
        EXPECT_EQ (info.events.min, expected[i].eventsMin);
        EXPECT_EQ (info.events.max, expected[i].eventsMax);
        // Only the bounds can be checked for loops, since the Climax value was drawn somewhere
        // from 5 to 8. The event ranges have equal ends, so their value is known.
        EXPECT_GE (info.loops.value, info.loops.min);
        EXPECT_LE (info.loops.value, info.loops.max);
        EXPECT_EQ (info.events.value, info.events.min);
    }
}

TEST (ScorePartTypes, AccessorsByNameAndIndex)
{
    struct Case { const char* name; int index; };
    // The name must match exactly, including case and spaces. A name that is not found gives 0,
    // the same index as Start, so callers cannot tell the two apart.
    const Case byName[] = {
        { "Start", 0 }, { "Build Up", 1 }, { "Climax", 2 }, { "Build Down", 3 }, { "Sonic Logo", 4 },
        { "Silence", 5 }, { "climax", 0 }, { "Build up", 0 }, { "", 0 }, { "Climax ", 0 },
    };

    for (const auto& c : byName)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (scorePartTypeIndex (c.name), c.index);
    }

    EXPECT_EQ (scorePartTypeName (2), "Climax");
    EXPECT_EQ (scorePartTypeName (6), "");
    EXPECT_EQ (scorePartTypeName (-1), "");
    EXPECT_EQ (scorePartTypeInfo (5), scorePartTypes[5]);
    EXPECT_EQ (scorePartTypeInfo (6), nullptr);
    EXPECT_EQ (scorePartTypeInfo (-1), nullptr);
}

TEST (ScorePartTypes, CountRangeDrawsOnlyWhenItHasAChoice)
{
    struct Case { int min, max, drawsConsumed; };
    // Equal or reversed ends leave no choice: 5 to 3 gives 5 and draws nothing. For 5 to 8 there
    // are 4 values, so a draw of 6 gives 5 + 6 % 4 = 7.
    const Case cases[] = { { 3, 3, 0 }, { 0, 0, 0 }, { 5, 3, 0 }, { 5, 8, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "{" << c.min << ", " << c.max << "}");

        resetCrtRandToStartUp();
        const CountRange range (c.min, c.max);

        resetCrtRandToStartUp();
        for (int i = 0; i < c.drawsConsumed; ++i)
            crtRand();
        // The value that must come next once the range has taken its draws. A constructor that
        // drew too often or too seldom would leave the sequence somewhere else.
        const auto next = crtRand();

        resetCrtRandToStartUp();
        const CountRange again (c.min, c.max);
        EXPECT_EQ (crtRand(), next);

        if (c.min < c.max)
        {
            resetCrtRandToStartUp();
            EXPECT_EQ (range.value, c.min + crtRand() % (c.max - c.min + 1));
        }
        else
        {
            EXPECT_EQ (range.value, c.min);
        }
    }
}

TEST (ScorePartTypes, EntryRedrawsItsRangesAndIgnoresTheArgumentsValues)
{
    resetCrtRandToStartUp();
    const CountRange loops (5, 8);   // one draw
    const CountRange events (2, 2);  // none
    const ScorePartTypeInfo info ("Climax", loops, events); // one more

    resetCrtRandToStartUp();
    // Skips the value that went to the loops argument. The entry's own count comes from the second
    // value, and the third shows where the sequence stands afterwards.
    crtRand();
    const auto entryDraw = crtRand();
    const auto following = crtRand();

    EXPECT_EQ (info.loops.value, 5 + entryDraw % 4);
    EXPECT_EQ (info.events.value, 2);

    resetCrtRandToStartUp();
    [[maybe_unused]] const ScorePartTypeInfo fresh ("Climax", CountRange (5, 8), CountRange (2, 2));
    EXPECT_EQ (crtRand(), following) << "an entry built from ranged arguments uses two draws";
}

TEST (ScorePartTypes, RangesStayWithinBoundsOverManyDraws)
{
    resetCrtRandToStartUp();
    bool seen[4] = {};

    for (int i = 0; i < 400; ++i)
    {
        const CountRange range (5, 8);
        // Stops the test before a value outside the range is used as an index into the four flags.
        ASSERT_GE (range.value, 5);
        ASSERT_LE (range.value, 8);
        seen[range.value - 5] = true;
    }

    for (bool s : seen)
        EXPECT_TRUE (s);
}
