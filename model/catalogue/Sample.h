#pragma once

#include "model/catalogue/NameTables.h"
#include "model/project/ScoreTime.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AlertBase;

/**
    One audio file of the catalogue, a loop or an event, with its musical
    metadata and, once validated, its local file.

    Samples are heap objects referred to by pointer everywhere and never
    copied. Catalogue samples are kept alive for the whole run (see
    keepCatalogueSample), so every pointer to one held by a package, a score,
    a history entry or a snapshot stays valid; only a package's own sonic-logo
    and preview samples are freed with their package.

    Made on the asset manager's worker thread; read by the message and audio
    threads once the asset manager has handed the records over. No lock.
*/
struct Sample
{
    /** A sample named after a file: id and packId -1, every list empty,
        every number and position 0, not a theme. */
    explicit Sample (std::string fileName = {});

    /** Reads one element of the catalogue's samples array. Keys that are
        missing or null give their defaults; a type or sub-type name outside
        its table gives 0 and one UnknownSampleType alert on alert.
        @throws nlohmann::json::type_error for a value of the wrong JSON type
        @throws std::invalid_argument, std::out_of_range for a number token
                (transients, positions) without digits or outside int */
    Sample (nlohmann::json element, AlertBase* alert);

    Sample (const Sample&) = delete;
    Sample& operator= (const Sample&) = delete;

    int id = -1;
    std::string sampleUrl;             ///< download address; empty until merged
    std::string name;                  ///< file name in the asset store, with extension
    std::string localPath;             ///< full path of the validated file; empty before
    SampleType sampleType = SampleType::unknown;
    EventType eventType = EventType::unknown;   ///< set only for an event
    LoopType loopType = LoopType::unknown;      ///< set only for a loop
    std::vector<std::string> instruments;       ///< instrument tags, in text order
    int64_t lengthInSamples = 0;       ///< frames of the validated file; 0 before
    double sampleRate = 0.0;           ///< Hz of the validated file; 0 before
    float gain = 0.0f;                 ///< dB
    int packId = -1;                   ///< the Package (or FXPack) it belongs to
    std::vector<std::string> parts;    ///< part names it suits, in text order
    ScoreTime loopIn;                  ///< where second and later loop passes start
    ScoreTime loopOut;                 ///< where a loop pass ends
    ScoreTime riserPoint;              ///< the point lined up with the next part's start
    std::vector<int64_t> transients;   ///< transient positions in frames, in text order
    bool isTheme = false;              ///< a theme (brand melody)
};

/** Takes a catalogue sample over for the rest of the process and returns its
    address, which stays valid until the process ends. Any thread. */
Sample* keepCatalogueSample (std::unique_ptr<Sample> sample);

/** The SampleType of a name (exact, case-sensitive); for a name outside the
    table SampleType::unknown and an UnknownSampleType alert on alert with
    "File : " + fileName + " / type : " + name. */
SampleType sampleTypeFromName (std::string name, AlertBase* alert, std::string fileName);

/** As sampleTypeFromName, for loop sub-types. */
LoopType loopTypeFromName (std::string name, AlertBase* alert, std::string fileName);

/** As sampleTypeFromName, for event sub-types. */
EventType eventTypeFromName (std::string name, AlertBase* alert, std::string fileName);
