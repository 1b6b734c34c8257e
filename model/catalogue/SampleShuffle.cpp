/*
 * Reorders a list of sample pointers; the samples themselves are never touched.
 */
#include "SampleShuffle.h"

#include <algorithm>
#include <random>

void shuffleSamples (std::vector<Sample*>& samples)
{
    std::random_device seed;
    std::mt19937 engine (seed());
    std::shuffle (samples.begin(), samples.end(), engine);
}
