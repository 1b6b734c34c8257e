#pragma once

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class AppSettings;
class ProjectDataController;

/**
    Reading and writing project files (".zelq"), without any window: the
    application shell shows the messages and asks the questions, these calls
    do the work and say how it went.

    A project file is one line of compact JSON (keys in byte order, UTF-8
    without a byte-order mark, no line end): the controller's toJson().
    Files are written through a hidden temporary file beside the target that
    then replaces it (FileReplacement), so a failed save never leaves an empty
    or partial file; a save through a symbolic link writes the linked file,
    the previous file's permissions are kept, and temporaries left by a save
    that was killed are removed by the next save of the same project.

    Message thread only.
*/

/** How an attempt to open a project file ended. */
enum class ProjectOpenStatus
{
    opened,         ///< document, snapshots and package replaced, history cleared, added to the recent list
    fileMissing,    ///< no such file: "Couldn't load the file!"
    unreadable,     ///< larger than maximumProjectFileBytes, not JSON, or not a project document: "Couldn't load the file!"
    videoMissing,   ///< the project's video is gone: "Missing video URL."; see retrieveVideo
    notRewritten,   ///< retrieveVideo could not write the project file again
    nothingDone     ///< retrieveVideo was given no video
};

struct ProjectOpenResult
{
    ProjectOpenStatus status = ProjectOpenStatus::fileMissing;

    /** The parsed document when the video was missing, for retrieveVideo. */
    nlohmann::json document;

    /** What went wrong, for the log; empty when the project opened. */
    juce::String error;
};

/** Writes the controller's document to the URL's local file, creating
    missing folders. Only when the file was written completely is the project
    marked clean and the URL put at the front of the recent projects;
    otherwise nothing changes and the result is false. */
bool saveProject (const juce::URL& target, ProjectDataController& controller, AppSettings& settings);

/** Opens a project file. The document is read completely before anything
    changes; only then is the controller cleared (history, snapshots, dirty
    flag), the URL added to the recent projects and the document put in
    place with its own package selected. Any other outcome changes nothing
    (controller, selection and recent list alike).

    After opened, the shell stops playback, shows the package's name and
    loads the video, which records the first history entry. */
ProjectOpenResult openProject (const juce::URL& projectUrl, ProjectDataController& controller, AppSettings& settings);

/** The answer to a missing video: writes the document kept by openProject
    back to the project file with "videoUrl" set to the chosen video (nothing
    else changes, the dirty flag and the recent list are not touched), then
    opens the project again. An empty video URL does nothing. */
ProjectOpenResult retrieveVideo (const nlohmann::json& document, const juce::URL& projectUrl, const juce::URL& videoUrl,
                                 ProjectDataController& controller, AppSettings& settings);

/** Whether leaving the project (quitting, opening another one, starting a
    new one) must first ask "Save changes before closing?": the history holds
    at least two entries and the project is dirty. A project with only its
    first entry has nothing of the user's to lose. */
bool shouldAskToSaveChanges (const ProjectDataController& controller);

//==============================================================================
/** The text of a project file parsed as JSON: UTF-8 with or without a
    byte-order mark, or UTF-16 with one. Documents nested deeper than a
    project can be are refused. Nothing when the text is not JSON. */
std::optional<nlohmann::json> parseProjectText (const juce::MemoryBlock& fileContent, juce::String* error = nullptr);

/** Writes the text through a hidden temporary file in the target's folder
    (created when missing) that then replaces the target, links followed.
    False, with the target untouched, when any step fails or the text is
    longer than maximumProjectFileBytes, which openProject would refuse. */
bool writeProjectText (const juce::File& target, const std::string& text);

/** The local file of a file URL; the empty file for any other URL. */
juce::File localFileOf (const juce::URL& url);
