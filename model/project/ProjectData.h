#pragma once

#include "model/project/Score.h"
#include "model/project/SectionSettingsManager.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <vector>

class Package;
class PackageCatalogue;

/** Volume of one track of the mix, in dB; -60 or less is silence. */
struct TrackSettings
{
    /** The range of the volume control, which is all a project holds. */
    static constexpr float silentGain = -60.0f;
    static constexpr float fullGain = 0.0f;

    float gain = 0.0f;
};

/**
    The project document: everything a saved project, a history entry and a
    snapshot hold. A plain value type; copies are deep (sections keep their
    ids) and share the catalogue's samples.

    Message thread only.
*/
class ProjectData
{
public:
    /** The default project: Start, Build Up, Climax, Build Down and Sonic
        Logo sections at time 0 (each with a new id), an empty score, no
        video, package 0, music at 0 dB and the video's own sound at -60 dB. */
    ProjectData();

    ProjectData (const ProjectData&) = default;
    ProjectData (ProjectData&&) noexcept = default;
    ProjectData& operator= (ProjectData&&) noexcept = default;

    /** Deep, as the copy constructor; assigning a document to itself changes
        nothing. */
    ProjectData& operator= (const ProjectData& other);

    /** A document with no sections; everything else as the default. */
    static ProjectData withoutSections();

    /** Replaces this document with the one read from JSON and selects its
        package in the asset manager (when some package has its id). The read
        is complete before anything changes: on an error this document and the
        selection are left as they were.
        @throws as readProjectJson */
    void projectFromJson (const nlohmann::json& json, PackageCatalogue& assets);

    SectionSettingsManager sections;
    Score score;
    juce::URL videoUrl;
    int packageId = 0;
    TrackSettings scoreTrackSettings;
    TrackSettings sourceTrackSettings { TrackSettings::silentGain };

private:
    struct NoSections {};
    explicit ProjectData (NoSections) {}
};

/** A document read from JSON, with the package it names. */
struct ProjectReading
{
    ProjectData project;

    /** The last package of the list whose id is the document's packageId, or
        null when none has it. */
    Package* package = nullptr;
};

/** Reads a document without changing anything else.

    Sample ids resolve among the samples of the package the document names,
    or, when no package has its id, among those of the fallback package.
    Events and event-list entries whose id does not resolve get that
    package's sonic-logo sample; without any package they are dropped.

    @param packages  the catalogue's packages; may be null
    @param fallback  the package used when the document names none (the
                     asset manager's selection); may be null
    @throws nlohmann::json::exception for a missing or wrong-typed key
            ("videoUrl" and "packageId" are required)
    @throws std::invalid_argument for a video URL holding a NUL character
            (no URL the program writes can)
    @throws std::invalid_argument, std::out_of_range for a bad time text, a
            number outside the int range, more than maximumSections sections
            or a score out of bounds (see scoreFromJson) */
ProjectReading readProjectJson (const nlohmann::json& json, std::vector<Package>* packages, Package* fallback);

/** The document as one JSON object (keys in byte order when dumped):
    "packageId", "score", "scoreTrackSettings", "sections" (null when there
    are none), "sourceTrackSettings", "videoUrl". */
nlohmann::json projectToJson (const ProjectData& project);

/** {"gain": gain}, the float widened to double. */
nlohmann::json trackSettingsToJson (const TrackSettings& settings);

/** The "gain" member when the value is an object holding a JSON number,
    brought into the volume control's range (silentGain ... fullGain: a
    lower gain is silent all the same); otherwise 0. */
float trackSettingsFromJson (const nlohmann::json& json);

/** The last package of the list with the given id, or null (also for a null
    list). */
Package* lastPackageWithId (std::vector<Package>* packages, int id);
