#pragma once

#include "model/project/HistoryAction.h"
#include "model/project/ProjectData.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>
#include <nlohmann/json.hpp>

#include <vector>

class PackageCatalogue;
class Package;

/** Told by the ProjectDataController when its unsaved-changes flag changes. */
class ProjectDataControllerDelegate
{
public:
    virtual ~ProjectDataControllerDelegate() = default;

    /** Called synchronously, on the message thread, each time the flag
        changes value, after the new value is stored. */
    virtual void dirtyChanged (bool dirty) = 0;
};

/**
    Owns the current project document, its undo history and named snapshots,
    the loaded video's length, the tempo used for section arithmetic and the
    unsaved-changes ("dirty") flag. Turns the whole document, project plus
    snapshots, into the JSON value of a project file and back.

    The history index is 1-based (0 when the history is empty). Every entry
    holds a full copy of the document. Pointers to entries handed out (by
    getActionsByTime or getCurrent) stay valid only until either list
    changes.

    Message thread only; the audio thread never touches it.
*/
class ProjectDataController
{
public:
    /** A default document, empty lists, no delegate, not dirty. The asset
        manager (not owned; may be null in tests) is where documents select
        their package. */
    explicit ProjectDataController (PackageCatalogue* assets);
    ~ProjectDataController();

    void setDelegate (ProjectDataControllerDelegate* newDelegate) noexcept   { delegate = newDelegate; }

    //==============================================================================
    /** Records a copy of the current document as a new history entry after
        the current one, discarding the entries that could have been redone.
        The first entry after clear() leaves the project clean; every later
        one marks it dirty. */
    void addAction (HistoryActionType type);

    /** Steps back in the history and applies that entry; false when there is
        no earlier entry. Right after a snapshot was applied, the first step
        re-applies the entry at the unchanged index instead. */
    bool undo();

    /** Steps forward; false at the newest entry (see undo). */
    bool redo();

    /** Applies the history entry at the history index and selects its
        package. The dirty flag is not changed.
        @throws std::out_of_range when the index names no entry */
    void applyHistoryIndex();

    /** Applies a history entry (moving the index to it) or a snapshot (index
        unchanged). False for null or an entry of neither list. The dirty flag
        is not changed. */
    bool applyAction (const HistoryAction* entry);

    /** Applies snapshot index and marks the project dirty.
        @throws std::out_of_range for an index outside the snapshots */
    void loadSnapshot (int index);

    /** Adds a snapshot of the current history entry (not of a snapshot that
        was applied since) and marks the project dirty. False, changing
        nothing, when the project already holds maximumSnapshots.
        @throws std::out_of_range when the history is empty */
    bool takeSnapshot (juce::String name, juce::Colour colour);

    /** Empties history and snapshots, resets the index and the current entry
        and makes the project clean. The document stays. */
    void clear();

    /** clear(), then a default document. */
    void reset();

    /** True when the entry last recorded or applied is a snapshot. */
    bool isCurrentSnapshot() const noexcept;

    /** Stores the flag; tells the delegate when it changed. */
    void setDirty (bool isDirty);
    bool isDirty() const noexcept   { return dirty; }

    /** Every history entry, then every snapshot, ordered oldest first;
        entries made in the same millisecond keep that order. */
    std::vector<const HistoryAction*> getActionsByTime() const;

    //==============================================================================
    /** The whole document for a project file: the project's keys plus
        "snapshots" (null when there are none). The history is not stored. */
    nlohmann::json toJson() const;

    /** A project file's content read into fresh objects. */
    struct Document
    {
        ProjectData project;
        std::vector<HistoryAction> snapshots;
        Package* package = nullptr;   ///< the package the project names, or null when none has its id
    };

    /** Reads a project file's document without changing anything.
        @throws nlohmann::json::exception, std::invalid_argument,
                std::out_of_range for a document that is not a project (see
                readProjectJson and HistoryAction::fromJson) or that holds
                more than maximumSnapshots */
    Document readDocument (const nlohmann::json& document) const;

    /** Replaces the project and the snapshots with a document that was read
        completely, and selects the project's own package (when some package
        has its id). History, index and dirty flag are left alone. */
    void replaceDocument (Document document);

    /** readDocument then replaceDocument: on an error nothing has changed.
        @throws as readDocument */
    void fromJson (const nlohmann::json& document);

    //==============================================================================
    /** Removes a section; the one before it then lasts until the next. The
        first section is moved to time 0 afterwards. False, changing nothing,
        when there are fewer than two sections; true otherwise, also for an
        index that names no section. */
    bool removeSection (int index);

    /** Splits the section playing at the given time (seconds) with the
        controller's tempo and video length. */
    void splitSectionAt (double seconds);

    /** @throws std::out_of_range "Index out of bounds in SectionSettingsManager" */
    Section* getSection (int index) const;

    /** The section's position in the list, or -1. */
    int indexOfSection (const Section* section) const;

    int getNumSections() const noexcept;
    std::vector<Section> getSections() const;

    Score* getScore() noexcept   { return &project.score; }

    int getPackageId() const noexcept   { return project.packageId; }
    void setPackageId (int id) noexcept { project.packageId = id; }

    juce::URL getVideoUrl() const       { return project.videoUrl; }
    void setVideoUrl (juce::URL url)    { project.videoUrl = std::move (url); }

    /** The gain in dB of the video's own sound (source true) or of the
        music. */
    float getTrackGain (bool source) const noexcept;

    /** The address of that gain, which the volume pop-up edits in place. */
    float* getTrackGainPointer (bool source) noexcept;

    //==============================================================================
    ProjectData& getProject() noexcept                                  { return project; }
    const ProjectData& getProject() const noexcept                      { return project; }
    const std::vector<HistoryAction>& getHistory() const noexcept       { return history; }
    const std::vector<HistoryAction>& getSnapshots() const noexcept     { return snapshots; }
    int getHistoryIndex() const noexcept                                { return historyIndex; }
    const HistoryAction* getCurrent() const noexcept                    { return current; }
    PackageCatalogue* getAssets() const noexcept                            { return assets; }

    /** Length of the loaded video in seconds; 0 until the editor sets it. */
    double getVideoDuration() const noexcept        { return videoDuration; }
    void setVideoDuration (double seconds) noexcept { videoDuration = seconds; }

    /** Tempo of the selected package in beats per minute; 0 until set. */
    double getBpm() const noexcept                  { return bpm; }
    void setBpm (double beatsPerMinute) noexcept    { bpm = beatsPerMinute; }

private:
    //==============================================================================
    void apply (const HistoryAction& entry);
    void selectPackageOf (const ProjectData& document);

    PackageCatalogue* assets = nullptr;
    ProjectDataControllerDelegate* delegate = nullptr;
    ProjectData project;
    std::vector<HistoryAction> history;
    std::vector<HistoryAction> snapshots;
    double videoDuration = 0.0;
    double bpm = 0.0;
    int historyIndex = 0;
    const HistoryAction* current = nullptr;
    bool dirty = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectDataController)
};
