#pragma once

/**
    The arranger's source of random numbers.

    Every random choice of the arranger (a Climax loop count, a part name when
    reshuffling, the start beat of a phrase) goes through crtRand(). The
    sequence is that of the C library's rand() when it has never been seeded:
    a private generator with glibc's additive feedback algorithm and seed 1.
    Keeping it private means no other rand() caller, in this process or in a
    library, can shift the arranger's sequence.

    The constant tables consume a fixed number of values at start-up, before
    main() runs (see ScorePartTypes.cpp), so the arranger's first draw is value
    number crtRandStartUpDraws + 1 of the sequence.

    Thread: the arranger draws on the message thread only. The generator is not
    locked; callers on other threads must not draw.
*/

/** Largest value crtRand() returns (glibc's RAND_MAX). */
constexpr int crtRandMax = 2147483647;

/** Number of values the start-up tables consume before main() begins. */
constexpr int crtRandStartUpDraws = 66;

/** Next value of the sequence, in 0 ... crtRandMax. */
int crtRand();

/** Puts the generator back where main() finds it: seeded, then advanced by
    crtRandStartUpDraws values. For tests that need a known sequence. */
void resetCrtRandToStartUp();

/** Puts the generator back to its unseeded state (nothing drawn yet). */
void resetCrtRandToUnseeded();

/** How many values have been drawn since the generator was last unseeded
    (crtRandStartUpDraws as main() begins, and after resetCrtRandToStartUp).
    Lets tests account for the draws an operation consumes. */
long long crtRandDrawCount();
