/*
 * Tests samples against a ScorePart and stores the accepted ones. Both trySetTheme and tryAdd go
 * through admits, which checks the part name and then applies either the loop or the event rules.
 * Those rules read what the part already holds, so the order in which samples are offered changes
 * the result, and the counts must be drawn first.
 */
#include "ScorePartRules.h"

#include "model/catalogue/Sample.h"
#include "model/arrangement/ScorePartTypes.h"

#include <algorithm>

namespace
{
bool isLoop (const Sample& sample)
{
    return sample.sampleType == SampleType::loop;
}

bool contains (const std::vector<std::string>& names, const std::string& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}

bool admitsLoop (const ScorePart& part, const Sample& sample)
{
    if (sample.loopType == LoopType::bassLine || sample.loopType == LoopType::melody)
    {
        for (const auto* other : loopsWithTheme (part))
            if (other != nullptr && other->loopType == sample.loopType)
                return false;
    }

    if (sample.loopType == LoopType::drums)
    {
        // Only loopList is counted, so a drum theme does not use up this limit. The half rounds
        // down: a loopCount of 5 allows two drum loops, 3 allows one.
        const auto drums = std::count_if (part.loopList.begin(), part.loopList.end(),
                                          [] (const Sample* s) { return s != nullptr && s->loopType == LoopType::drums; });

        if (drums >= part.loopCount / 2)
            return false;
    }

    if (loopSharesInstrument (part.loopList, sample.instruments))
        return false;

    if (part.section.type == BuildDown
        && (sample.loopType == LoopType::drums || sample.loopType == LoopType::bassLine))
        return false;

    return true;
}

bool admitsEvent (const ScorePart& part, const Sample& sample)
{
    const bool sonicLogoPart = part.section.type == SonicLogo;

    if (sonicLogoPart != (sample.eventType == EventType::sonicSignature))
        return false;

    if (! sonicLogoPart)
    {
        // The start is tested first, so a part that is both first and last takes risers and fills
        // and refuses crashes.
        if (startsAtZero (part))
        {
            if (sample.eventType != EventType::riser && sample.eventType != EventType::fill)
                return false;
        }
        else if (part.isLast && sample.eventType != EventType::crash)
        {
            return false;
        }
    }

    for (const auto* other : part.eventList)
        if (other != nullptr && other->eventType == sample.eventType)
            return false;

    return true;
}
} // namespace

ScorePart makeScorePart (const Section& section)
{
    ScorePart part (section, 0, 0);
    resetPart (part);
    return part;
}

void resetPart (ScorePart& part)
{
    part.theme = nullptr;
    part.loopList.clear();
    part.eventList.clear();
    part.currentPartName.clear();
    redrawCounts (part);
}

void redrawCounts (ScorePart& part)
{
    auto* info = scorePartTypeInfo (part.section.type);

    if (info == nullptr)
    {
        part.loopCount = 0;
        part.eventCount = 0;
        return;
    }

    // The table entry is shared by parts of the same type, so the values are copied before another
    // redraw replaces them. For a range of 5 to 8, a draw of 10 gives 5 + 10 % 4 = 7.
    info->loops.redraw();
    info->events.redraw();
    part.loopCount = info->loops.value;
    part.eventCount = info->events.value;
}

bool admits (const ScorePart& part, const Sample& sample)
{
    if (! sample.parts.empty() && ! part.currentPartName.empty()
        && ! contains (sample.parts, part.currentPartName))
        return false;

    return isLoop (sample) ? admitsLoop (part, sample)
                           : admitsEvent (part, sample);
}

bool trySetTheme (ScorePart& part, Sample& sample)
{
    if (part.theme != nullptr || ! admits (part, sample))
        return false;

    part.theme = &sample;
    return true;
}

bool tryAdd (ScorePart& part, Sample& sample)
{
    if (isFull (part) || ! admits (part, sample))
        return false;

    if (isLoop (sample))
    {
        // With 3 of 3 loops and 0 of 1 events the part is not full, so an admitted loop gets here,
        // is not stored, and the call still returns true.
        if (static_cast<int> (part.loopList.size()) < part.loopCount)
            part.loopList.push_back (&sample);
    }
    else if (static_cast<int> (part.eventList.size()) < part.eventCount)
    {
        part.eventList.push_back (&sample);
    }

    return true;
}

bool isFull (const ScorePart& part)
{
    return static_cast<int> (part.loopList.size()) >= part.loopCount
        && static_cast<int> (part.eventList.size()) >= part.eventCount;
}

bool startsAtZero (const ScorePart& part)
{
    return part.section.scoreTime.toBeats() == 0.0;
}
