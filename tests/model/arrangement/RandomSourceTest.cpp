/*
 * Checks that crtRand reproduces the C library's unseeded sequence, has a fixed start-up position
 * further along it, ignores other users of rand, and counts its draws. The sequence is shared by
 * the whole program, so each test first resets it to a known position.
 */
#include "model/arrangement/RandomSource.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST (RandomSource, UnseededSequenceMatchesTheCLibrary)
{
    resetCrtRandToUnseeded();
    // In C an unseeded rand behaves as if seeded with 1, so both generators start level here.
    std::srand (1);

    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (crtRand(), std::rand()) << "value " << i + 1;
}

TEST (RandomSource, StartUpStateIsSixtySixValuesIn)
{
    resetCrtRandToUnseeded();
    for (int i = 0; i < crtRandStartUpDraws; ++i)
        crtRand();
    const auto sixtySeventh = crtRand();

    resetCrtRandToStartUp();
    EXPECT_EQ (crtRand(), sixtySeventh);
}

TEST (RandomSource, OtherRandCallersDoNotShiftTheSequence)
{
    resetCrtRandToStartUp();
    const auto a = crtRand();

    resetCrtRandToStartUp();
    std::srand (12345);
    std::rand();
    EXPECT_EQ (crtRand(), a);
}

TEST (RandomSource, DrawCountIsThePositionInTheSequence)
{
    resetCrtRandToUnseeded();
    EXPECT_EQ (crtRandDrawCount(), 0);

    resetCrtRandToStartUp();
    EXPECT_EQ (crtRandDrawCount(), crtRandStartUpDraws);

    crtRand();
    crtRand();
    EXPECT_EQ (crtRandDrawCount(), crtRandStartUpDraws + 2);
}
