#pragma once

#include "model/catalogue/Sample.h"

#include <vector>

/** Puts the list into a uniform random order in place, with a new
    std::mt19937 seeded from one std::random_device value on every call, so
    two calls give independent orders and runs differ (unlike the arranger's
    rand() draws). Any thread. */
void shuffleSamples (std::vector<Sample*>& samples);
