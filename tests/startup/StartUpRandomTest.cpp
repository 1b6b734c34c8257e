// Checks, as main() begins, that the start-up tables left the arranger's
// random sequence exactly crtRandStartUpDraws values in. It needs its own
// main(): in the unit-test executable other code may already have drawn.

#include "model/arrangement/RandomSource.h"
#include "model/arrangement/ScorePartTypes.h"

#include <cstdio>
#include <cstdlib>

int main()
{
    const auto drawnBeforeMain = crtRandDrawCount();
    const auto firstDraw = crtRand();

    // The reference: the C library's own unseeded rand() on this platform.
    std::srand (1);
    for (int i = 0; i < crtRandStartUpDraws; ++i)
        std::rand();
    const auto expected = std::rand();

    // Referencing the table keeps its start-up code in the link.
    const bool tableBuilt = scorePartTypes.size() == 6;

    if (firstDraw != expected || drawnBeforeMain != crtRandStartUpDraws || ! tableBuilt)
    {
        std::printf ("first draw %d, expected %d; %lld values drawn before main (table built: %d)\n",
                     firstDraw, expected, drawnBeforeMain, tableBuilt ? 1 : 0);
        return EXIT_FAILURE;
    }

    std::printf ("first draw after start-up is value %d of the sequence: %d\n", crtRandStartUpDraws + 1, firstDraw);
    return EXIT_SUCCESS;
}
