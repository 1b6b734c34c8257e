#pragma once

#include "model/project/ProjectData.h"

#include <juce_graphics/juce_graphics.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PackageCatalogue;
class Package;

/** The kinds of edit that make a history entry. Values outside 1 ... 12
    count as None. */
enum class HistoryActionType : int
{
    None = 0,
    NewProject,
    LoadProject,
    SelectAudioTrack,
    SelectVideo,
    Reshuffle,
    ChangeSectionLength,
    MoveSection,
    ChangeSectionType,
    ChangeUseTheme,
    AddSection,
    RemoveSection,
    VolumeChange
};

/** The name stored in files ("Reshuffle"); "None" outside 1 ... 12. */
std::string historyActionName (HistoryActionType type);

/** The text shown in lists ("Reshuffle section"); empty outside 1 ... 12. */
juce::String historyActionDisplayText (HistoryActionType type);

/** Stored names to types, for the 13 values 0 ... 12. Built on first use
    (thread-safe), read only afterwards. */
const std::map<std::string, HistoryActionType>& historyActionsByName();

/**
    One entry of the undo history or one named snapshot: a full copy of the
    document at a moment, with the kind of edit that led to it.

    Message thread only.
*/
class HistoryAction
{
public:
    /** A history entry: the document and type, stamped now, no name,
        colour 0, not a snapshot. */
    HistoryAction (ProjectData document, HistoryActionType type);

    /** A snapshot of an entry: its document and type with a name and a
        status colour, stamped now (not with the entry's time). */
    HistoryAction (const HistoryAction& entry, juce::String name, juce::Colour colour);

    HistoryAction (const HistoryAction&) = default;
    HistoryAction& operator= (const HistoryAction&) = default;
    HistoryAction (HistoryAction&&) = default;
    HistoryAction& operator= (HistoryAction&&) = default;

    /** The list text: the snapshot name when there is one, otherwise the
        type's display text, with the package name for a package change and
        the video's file name for a video change. With withTime it is
        preceded by the local time ("%d/%m/%y %H:%M") and " - ". */
    juce::String getDescription (const PackageCatalogue& assets, bool withTime) const;

    /** The stored snapshot object: "color", "event", "projectData",
        "snapshotName", "timestamp". */
    nlohmann::json toJson() const;

    /** Reads a stored snapshot without changing anything else: its samples
        resolve in the package its document names, else in the fallback
        package (see readProjectJson).
        @throws nlohmann::json::exception for a missing or wrong-typed key
        @throws std::invalid_argument for a name holding a NUL character (no
                name typed in the editor can)
        @throws std::out_of_range for a timestamp outside the 64-bit range
        @throws std::invalid_argument, std::out_of_range as readProjectJson */
    static HistoryAction fromJson (const nlohmann::json& json, std::vector<Package>* packages, Package* fallback);

    /** The same, falling back on the asset manager's selection. The
        selection is not changed. */
    static HistoryAction fromJson (const nlohmann::json& json, const PackageCatalogue& assets);

    /** Milliseconds since 1970-01-01 UTC. */
    int64_t getTimestamp() const noexcept                 { return timestamp; }
    juce::Colour getColour() const noexcept               { return colour; }
    bool isSnapshot() const noexcept                      { return snapshot; }
    HistoryActionType getType() const noexcept            { return type; }
    const juce::String& getSnapshotName() const noexcept  { return snapshotName; }

    /** A copy of the document. */
    ProjectData getProjectData() const                    { return projectData; }

    /** The document itself, for readers that need no copy. */
    const ProjectData& getDocument() const noexcept       { return projectData; }

private:
    HistoryAction (ProjectData document, int64_t time, juce::String name, juce::Colour statusColour,
                   HistoryActionType actionType, bool isStoredSnapshot);

    ProjectData projectData;
    int64_t timestamp = 0;
    juce::String snapshotName;
    juce::Colour colour;
    HistoryActionType type = HistoryActionType::None;
    bool snapshot = false;
};

/** True when a was made strictly before b. */
bool compareActionsByTime (const HistoryAction& a, const HistoryAction& b);
