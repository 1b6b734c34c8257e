#pragma once

#include "model/project/Section.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct Sample;
class Package;
class PackageCatalogue;

/** One timed clip of the arrangement, which the renderer plays. */
struct ScoreEvent
{
    ScoreTime start;
    ScoreTime length;            ///< the offset carries a fraction of a beat
    Sample* sample = nullptr;    ///< the clip's audio; owned by the catalogue
    ScoreTime fadeOutTime;       ///< only its offset is ever set (in beats)
};

/** What the arrangement holds for one section: its theme, loops and events
    and the part name chosen for it. The samples belong to the catalogue,
    which outlives every score; copies share them. */
struct ScorePart
{
    /** A part of the given section with empty lists, no name and the given
        counts. Draws no random numbers: a part read from a file keeps the
        counts it was stored with. */
    ScorePart (Section partSection, int loops, int events);

    ScorePart (const ScorePart&) = default;
    ScorePart& operator= (const ScorePart&) = default;

    /** Takes over the lists, the part name and the section's part names,
        leaving them empty in the source. */
    ScorePart (ScorePart&& other) noexcept;
    ScorePart& operator= (ScorePart&& other) noexcept;

    Sample* theme = nullptr;
    std::vector<Sample*> loopList;    ///< in choice order
    std::vector<Sample*> eventList;   ///< in choice order
    Section section;                  ///< a copy; its start is the part's start
    std::string currentPartName;
    bool isLast = false;
    int loopCount = 0;
    int eventCount = 0;
};

/** The arrangement stored in a project: one part per section, in ascending
    order of start, and the timed events in the order the layout made them. */
struct Score
{
    std::vector<ScoreEvent> events;
    std::vector<ScorePart> parts;
};

//==============================================================================
/** {"events": [...], "parts": [...]}; an empty list is written as null.
    Events without a sample are left out, so a damaged score still saves. */
nlohmann::json scoreToJson (const Score& score);

/** {"audioFileId", "fadeOutTime", "length", "start"}. Times are written as
    "bar.beat" texts (offsets dropped); a missing sample is written as id -1. */
nlohmann::json scoreEventToJson (const ScoreEvent& event);

/** {"currentPartName", "eventCount", "eventList", "loopCount", "loopList",
    "theme"}; a missing theme is written as -1, empty lists as null. */
nlohmann::json scorePartToJson (const ScorePart& part);

/** The ids of the samples, in order; null entries are skipped. An empty
    list gives null. */
nlohmann::json sampleIdsToJson (const std::vector<Sample*>& samples);

/** Reads a score. Sample ids resolve among the samples of the given package
    (none resolves when it is null). An id that does not resolve gives a null
    event sample, a null theme or a null event-list entry (the project reader
    puts the package's sonic logo in place of the events), and is dropped
    from a loop list. Part i takes a copy of sections[i] (the document's sections,
    already read and sorted); reading draws no random numbers.
    @throws nlohmann::json::exception for a missing or wrong-typed key
    @throws std::invalid_argument, std::out_of_range for a bad time text
            (see parseStoredScoreTime) or a number outside the int range
    @throws std::out_of_range when there are more parts than sections, more
            events than the layout places for that many sections (a part's
            loops, events and theme), or a part with a count or a list
            outside 0 ... what the section-type table gives any part
            (largestLoopCount, largestEventCount) */
Score scoreFromJson (const nlohmann::json& json, const Package* package, std::vector<Section> sections);

/** The same, resolving among the samples of the asset manager's selected
    package. */
Score scoreFromJson (const nlohmann::json& json, const PackageCatalogue& assets, std::vector<Section> sections);

/** Reads one part with the given section copy (see scoreFromJson). */
ScorePart scorePartFromJson (const nlohmann::json& json, const Package* package, Section section);
ScorePart scorePartFromJson (const nlohmann::json& json, const PackageCatalogue& assets, Section section);

/** The first of the package's samples with the given id, or null (also for
    a null package). The package's own sonic-logo and preview samples are not
    among them. */
Sample* findPackageSample (const Package* package, int id);

//==============================================================================
/** The part's loops with its theme appended when it has one. */
std::vector<Sample*> loopsWithTheme (const ScorePart& part);

/** True when some sample of the list has an instrument tag equal (exact,
    case-sensitive) to one of the given tags. */
bool loopSharesInstrument (const std::vector<Sample*>& samples, std::vector<std::string> instruments);

/** Every part name of the samples, once each, in order of first appearance. */
std::vector<std::string> collectPartNames (const std::vector<Sample*>& samples);
