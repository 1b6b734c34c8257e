#pragma once

#include "model/arrangement/ScorePartTypes.h"
#include "model/project/ScoreTime.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

/** Identity of the next section made new. Incremented once for every section
    constructed, read from JSON or inserted by a split; copies keep their id.
    Ids are never stored in files. Message thread only. */
extern int nextSectionId;

/** One time marker of a project. A section lasts until the next one starts;
    the last lasts until the end of the video. */
struct Section
{
    /** A new section of the given type at time 0, with a fresh id. */
    explicit Section (ScorePartType sectionType);

    Section (const Section&) = default;
    Section& operator= (const Section&) = default;

    ScorePartType type = Start;
    ScoreTime scoreTime;
    bool usesTheme = false;   ///< the brand-melody flag
    int id = 0;

    /** Candidate part names, filled before each arrangement, never stored. */
    std::vector<std::string> partNames;
};

/** True when a starts strictly before b. */
bool compareSectionsByTime (const Section& a, const Section& b);

/** {"scoreTime": text, "type": name, "usesTheme": bool}. */
nlohmann::json sectionToJson (const Section& section);

/** Reads one section element. A type name outside the table gives "Start":
    the writer itself writes the empty text for a type outside it, and a
    name is never kept or shown, only its type.
    @throws nlohmann::json::type_error for a missing key or one of the wrong
            JSON type (a number is not a boolean)
    @throws std::invalid_argument, std::out_of_range for a bad "scoreTime"
            (see parseStoredScoreTime) */
std::unique_ptr<Section> sectionFromJson (nlohmann::json element);
