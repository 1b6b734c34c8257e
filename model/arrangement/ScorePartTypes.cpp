#include "ScorePartTypes.h"

#include "model/arrangement/RandomSource.h"

#include <algorithm>
#include <memory>
#include <utility>

CountRange::CountRange (int minimum, int maximum)
    : min (minimum), max (maximum)
{
    redraw();
}

void CountRange::redraw()
{
    value = min < max ? min + crtRand() % (max - min + 1)
                      : min;
}

ScorePartTypeInfo::ScorePartTypeInfo (std::string typeName, const CountRange& loopRange, const CountRange& eventRange)
    : name (std::move (typeName)),
      loops (loopRange.min, loopRange.max),
      events (eventRange.min, eventRange.max)
{
}

namespace
{
struct Row
{
    const char* name;
    int loopsMin, loopsMax, eventsMin, eventsMax;
};

constexpr Row rows[] = {
    { "Start",      3, 3, 1, 1 },
    { "Build Up",   5, 5, 2, 2 },
    { "Climax",     5, 8, 2, 2 },
    { "Build Down", 3, 3, 2, 2 },
    { "Sonic Logo", 0, 0, 1, 1 },
    { "Silence",    0, 0, 2, 2 },
};

// A ranged count draws once as the constructor's argument and once more
// inside the entry.
constexpr int drawsOfOneTable()
{
    int draws = 0;

    for (const auto& row : rows)
        draws += (row.loopsMin < row.loopsMax ? 2 : 0) + (row.eventsMin < row.eventsMax ? 2 : 0);

    return draws;
}

static_assert (drawsOfOneTable() <= crtRandStartUpDraws);

std::vector<std::unique_ptr<ScorePartTypeInfo>> buildEntries()
{
    std::vector<std::unique_ptr<ScorePartTypeInfo>> table;

    for (const auto& row : rows)
        table.push_back (std::make_unique<ScorePartTypeInfo> (row.name,
                                                              CountRange (row.loopsMin, row.loopsMax),
                                                              CountRange (row.eventsMin, row.eventsMax)));

    // The arranger's sequence starts a fixed number of values in, whatever
    // this build's tables consumed on the way.
    for (int i = drawsOfOneTable(); i < crtRandStartUpDraws; ++i)
        crtRand();

    return table;
}

std::vector<ScorePartTypeInfo*> pointersTo (const std::vector<std::unique_ptr<ScorePartTypeInfo>>& owned)
{
    std::vector<ScorePartTypeInfo*> pointers;

    for (const auto& entry : owned)
        pointers.push_back (entry.get());

    return pointers;
}

// Built during static initialisation, before main() and before anything else
// can draw; any program that uses a section type links this file. Parts and
// views keep pointers to the entries for the whole run, so they outlive main().
const std::vector<std::unique_ptr<ScorePartTypeInfo>> entries = buildEntries();
} // namespace

const std::vector<ScorePartTypeInfo*> scorePartTypes = pointersTo (entries);

int scorePartTypeIndex (const std::string& name)
{
    for (size_t i = 0; i < scorePartTypes.size(); ++i)
        if (scorePartTypes[i]->name == name)
            return static_cast<int> (i);

    return 0;
}

ScorePartTypeInfo* scorePartTypeInfo (int type)
{
    if (type < 0 || static_cast<size_t> (type) >= scorePartTypes.size())
        return nullptr;

    return scorePartTypes[static_cast<size_t> (type)];
}

std::string scorePartTypeName (int type)
{
    const auto* info = scorePartTypeInfo (type);
    return info != nullptr ? info->name : std::string();
}

int largestLoopCount()
{
    int largest = 0;

    for (const auto& row : rows)
        largest = std::max (largest, row.loopsMax);

    return largest;
}

int largestEventCount()
{
    int largest = 0;

    for (const auto& row : rows)
        largest = std::max (largest, row.eventsMax);

    return largest;
}
