#pragma once

#include "model/arrangement/Arranger.h"
#include "model/arrangement/RandomSource.h"
#include "model/catalogue/Sample.h"

#include <algorithm>
#include <string>
#include <vector>

/** A section of the given type starting at a whole beat, with a fresh id. */
inline Section sectionAt (ScorePartType type, int beat, std::vector<std::string> partNames = {})
{
    Section section (type);
    section.scoreTime = scoreTimeFromBeats (beat);
    section.partNames = std::move (partNames);
    return section;
}

/** Puts the arranger's random sequence at the start-up state plus the given
    number of draws. */
inline void startCrtRandAt (int drawsAfterStartUp)
{
    resetCrtRandToStartUp();

    for (int i = 0; i < drawsAfterStartUp; ++i)
        crtRand();
}

/** Puts the sequence at the start-up state plus `drawsAfterStartUp` draws and
    returns the next `count` values it will give, without consuming them. */
inline std::vector<int> peekCrtRand (int count, int drawsAfterStartUp = 0)
{
    startCrtRandAt (drawsAfterStartUp);
    std::vector<int> values;

    for (int i = 0; i < count; ++i)
        values.push_back (crtRand());

    startCrtRandAt (drawsAfterStartUp);
    return values;
}

/** A shuffle for tests: call n moves the sample with id leadingIds[n] (when
    there is one) to the front and leaves the others in order. Counts its
    calls. */
struct ScriptedShuffle
{
    std::vector<int> leadingIds;
    int calls = 0;

    Arranger::Shuffle function()
    {
        return [this] (std::vector<Sample*>& samples)
        {
            const auto call = static_cast<size_t> (calls++);

            if (call >= leadingIds.size())
                return;

            const auto found = std::find_if (samples.begin(), samples.end(),
                                             [id = leadingIds[call]] (const Sample* s) { return s != nullptr && s->id == id; });

            if (found != samples.end())
                std::rotate (samples.begin(), found, found + 1);
        };
    }
};

/** The ids of the samples, in order; -1 for a null entry. */
inline std::vector<int> idsOf (const std::vector<Sample*>& samples)
{
    std::vector<int> ids;

    for (const auto* sample : samples)
        ids.push_back (sample != nullptr ? sample->id : -1);

    return ids;
}

/** The id of a sample, or -1 for none. */
inline int idOf (const Sample* sample)
{
    return sample != nullptr ? sample->id : -1;
}
