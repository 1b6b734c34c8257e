/*
 * Pins down the tables that turn catalogue names into enum values. A lookup compares the whole
 * text including case, and a name's place in the instrument and event tables, counted from 1, is
 * the number of its enum value, so moving an entry there changes numbers that these tests fix.
 */
#include "model/catalogue/NameTables.h"

#include <gtest/gtest.h>

TEST (NameTables, LookUpIsExactAndUnknownIsZero)
{
    EXPECT_EQ (lookUpName (sampleTypeNames, "loop"), SampleType::loop);
    EXPECT_EQ (lookUpName (sampleTypeNames, "event"), SampleType::event);
    EXPECT_EQ (lookUpName (sampleTypeNames, "Loop"), SampleType::unknown);

    EXPECT_EQ (lookUpName (loopTypeNames, "bassLine"), LoopType::bassLine);
    // A prefix is not enough: "bass" is an instrument name, but the loop table knows it just as
    // "bassLine".
    EXPECT_EQ (lookUpName (loopTypeNames, "bass"), LoopType::unknown);
    EXPECT_EQ (lookUpName (loopTypeNames, "melody"), LoopType::melody);

    EXPECT_EQ (lookUpName (eventTypeNames, "sonicSignature"), EventType::sonicSignature);
    EXPECT_EQ (lookUpName (eventTypeNames, "SonicSignature"), EventType::unknown);
    EXPECT_EQ (lookUpName (eventTypeNames, ""), EventType::unknown);

    EXPECT_EQ (lookUpName (instrumentTypeNames, "bass"), InstrumentType::bass);
    EXPECT_EQ (static_cast<int> (lookUpName (instrumentTypeNames, "bass")), 11);
    EXPECT_EQ (static_cast<int> (lookUpName (instrumentTypeNames, "ney")), 19);
}

TEST (NameTables, NumbersFollowTheListOrder)
{
    // The macro evaluates its arguments once, so the counter moves on by one per name: "kick" is
    // 1, "bass" 11 and "ney" 19.
    int expected = 1;
    for (const auto* name : { "kick", "snare", "clap", "tom", "hat", "cymbal", "percussion", "drumKit",
                              "drumMachine", "timpani", "bass", "guitar", "synth", "piano", "strings",
                              "woodwinds", "fx", "oud", "ney" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (static_cast<int> (lookUpName (instrumentTypeNames, name)), expected++);
    }

    expected = 1;
    for (const auto* name : { "crash", "riser", "fill", "phrase", "sonicSignature" })
        EXPECT_EQ (static_cast<int> (lookUpName (eventTypeNames, name)), expected++) << name;
}
