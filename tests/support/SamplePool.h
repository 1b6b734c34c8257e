#pragma once

#include "model/catalogue/Sample.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/**
    In-memory catalogue samples for arranger tests. The pool owns them, so
    their addresses stay fixed while the pool lives, as catalogue samples'
    addresses do. Each sample is 4 beats long at 120 bpm (88200 frames at
    44100 Hz) and "read" (it has a length and a rate) unless a test changes it.
*/
class SamplePool
{
public:
    static constexpr int64_t fourBeatsAt120 = 88200;

    Sample* loop (int id, LoopType type, std::vector<std::string> instruments = {}, std::vector<std::string> parts = {})
    {
        auto* sample = add (id, std::move (parts));
        sample->sampleType = SampleType::loop;
        sample->loopType = type;
        sample->instruments = std::move (instruments);
        return sample;
    }

    Sample* event (int id, EventType type, std::vector<std::string> parts = {})
    {
        auto* sample = add (id, std::move (parts));
        sample->sampleType = SampleType::event;
        sample->eventType = type;
        return sample;
    }

    /** A melody loop flagged as a theme. */
    Sample* theme (int id, std::vector<std::string> instruments = {}, std::vector<std::string> parts = {})
    {
        auto* sample = loop (id, LoopType::melody, std::move (instruments), std::move (parts));
        sample->isTheme = true;
        return sample;
    }

private:
    Sample* add (int id, std::vector<std::string> parts)
    {
        auto sample = std::make_unique<Sample> ("sample" + std::to_string (id) + ".wav");
        sample->id = id;
        sample->parts = std::move (parts);
        sample->lengthInSamples = fourBeatsAt120;
        sample->sampleRate = 44100.0;
        owned.push_back (std::move (sample));
        return owned.back().get();
    }

    std::vector<std::unique_ptr<Sample>> owned;
};
