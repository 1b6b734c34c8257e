#include "ProjectDataController.h"

#include "model/project/JsonReading.h"
#include "model/project/ProjectLimits.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/PackageCatalogue.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace
{
[[noreturn]] void throwBadIndex()
{
    throw std::out_of_range ("invalid vector subscript");
}
} // namespace

ProjectDataController::ProjectDataController (PackageCatalogue* assetManager)
    : assets (assetManager)
{
}

ProjectDataController::~ProjectDataController() = default;

//==============================================================================
void ProjectDataController::addAction (HistoryActionType type)
{
    history.erase (history.begin() + historyIndex, history.end());
    history.emplace_back (project, type);
    historyIndex = static_cast<int> (history.size());
    current = &history.back();
    setDirty (history.size() > 1);
}

bool ProjectDataController::undo()
{
    if (historyIndex < 2)
        return false;

    if (! isCurrentSnapshot())
        --historyIndex;

    applyHistoryIndex();
    return true;
}

bool ProjectDataController::redo()
{
    if (historyIndex >= static_cast<int> (history.size()))
        return false;

    if (! isCurrentSnapshot())
        ++historyIndex;

    applyHistoryIndex();
    return true;
}

void ProjectDataController::applyHistoryIndex()
{
    if (historyIndex < 1 || historyIndex > static_cast<int> (history.size()))
        throwBadIndex();

    apply (history[static_cast<size_t> (historyIndex - 1)]);
}

bool ProjectDataController::applyAction (const HistoryAction* entry)
{
    if (entry == nullptr)
        return false;

    for (size_t i = 0; i < history.size(); ++i)
    {
        if (&history[i] == entry)
        {
            historyIndex = static_cast<int> (i) + 1;
            applyHistoryIndex();
            return true;
        }
    }

    // Only entries of our own lists: a pointer kept from elsewhere would be
    // left dangling in current.
    for (const auto& snapshot : snapshots)
    {
        if (&snapshot == entry)
        {
            apply (snapshot);
            return true;
        }
    }

    return false;
}

void ProjectDataController::loadSnapshot (int index)
{
    if (index < 0 || index >= static_cast<int> (snapshots.size()))
        throwBadIndex();

    apply (snapshots[static_cast<size_t> (index)]);
    setDirty (true);
}

bool ProjectDataController::takeSnapshot (juce::String name, juce::Colour colour)
{
    if (historyIndex < 1 || historyIndex > static_cast<int> (history.size()))
        throwBadIndex();

    // A file with more would not open again.
    if (snapshots.size() >= maximumSnapshots)
        return false;

    snapshots.emplace_back (history[static_cast<size_t> (historyIndex - 1)], std::move (name), colour);
    current = &snapshots.back();
    setDirty (true);
    return true;
}

void ProjectDataController::clear()
{
    history.clear();
    snapshots.clear();
    historyIndex = 0;
    current = nullptr;
    setDirty (false);
}

void ProjectDataController::reset()
{
    clear();
    project = ProjectData();
}

bool ProjectDataController::isCurrentSnapshot() const noexcept
{
    return current != nullptr && current->isSnapshot();
}

void ProjectDataController::setDirty (bool isDirty)
{
    if (dirty == isDirty)
        return;

    dirty = isDirty;

    if (delegate != nullptr)
        delegate->dirtyChanged (dirty);
}

std::vector<const HistoryAction*> ProjectDataController::getActionsByTime() const
{
    std::vector<const HistoryAction*> actions;
    actions.reserve (history.size() + snapshots.size());

    for (const auto& entry : history)
        actions.push_back (&entry);

    for (const auto& snapshot : snapshots)
        actions.push_back (&snapshot);

    // Edits often come in the same millisecond: keep them in the order made.
    std::stable_sort (actions.begin(), actions.end(),
                      [] (const HistoryAction* a, const HistoryAction* b) { return compareActionsByTime (*a, *b); });
    return actions;
}

//==============================================================================
nlohmann::json ProjectDataController::toJson() const
{
    auto document = projectToJson (project);
    nlohmann::json stored;

    for (const auto& snapshot : snapshots)
        stored.push_back (snapshot.toJson());

    document["snapshots"] = std::move (stored);
    return document;
}

ProjectDataController::Document ProjectDataController::readDocument (const nlohmann::json& document) const
{
    auto* packages = assets != nullptr ? assets->packages : nullptr;
    auto* selected = assets != nullptr ? assets->selectedPackage : nullptr;

    auto reading = readProjectJson (document, packages, selected);

    // Snapshots of a package that is gone resolve in the project's package,
    // which is the one selected once the document is in place.
    auto* fallback = reading.package != nullptr ? reading.package : selected;

    std::vector<HistoryAction> stored;
    const auto& list = jsonMember (document, "snapshots");

    if (list.size() > maximumSnapshots)
        throw std::out_of_range ("The project has more than " + std::to_string (maximumSnapshots) + " snapshots");

    if (! list.is_null())
        for (const auto& element : list)
            stored.push_back (HistoryAction::fromJson (element, packages, fallback));

    return { std::move (reading.project), std::move (stored), reading.package };
}

void ProjectDataController::replaceDocument (Document document)
{
    if (isCurrentSnapshot())
        current = nullptr;

    project = std::move (document.project);
    snapshots = std::move (document.snapshots);

    // The project's own package, not that of the last snapshot: the music is
    // rebuilt from the selection, at its tempo and with its samples.
    if (assets != nullptr && document.package != nullptr)
        assets->selectedPackage = document.package;
}

void ProjectDataController::fromJson (const nlohmann::json& document)
{
    replaceDocument (readDocument (document));
}

//==============================================================================
bool ProjectDataController::removeSection (int index)
{
    auto& sections = project.sections;

    if (sections.size() < 2)
        return false;

    if (index >= 0 && static_cast<size_t> (index) < sections.size())
        sections.erase (sections.begin() + index);
    else
        sections.sort();

    sections.at (0)->scoreTime = ScoreTime {};
    return true;
}

void ProjectDataController::splitSectionAt (double seconds)
{
    project.sections.splitAt (seconds, bpm, videoDuration);
}

Section* ProjectDataController::getSection (int index) const
{
    if (index < 0)
        throw std::out_of_range ("Index out of bounds in SectionSettingsManager");

    return project.sections.at (static_cast<size_t> (index));
}

int ProjectDataController::indexOfSection (const Section* section) const
{
    int index = 0;

    for (const auto& s : project.sections)
    {
        if (s.get() == section)
            return index;

        ++index;
    }

    return -1;
}

int ProjectDataController::getNumSections() const noexcept
{
    return static_cast<int> (project.sections.size());
}

std::vector<Section> ProjectDataController::getSections() const
{
    return project.sections.getSections();
}

float ProjectDataController::getTrackGain (bool source) const noexcept
{
    return source ? project.sourceTrackSettings.gain : project.scoreTrackSettings.gain;
}

float* ProjectDataController::getTrackGainPointer (bool source) noexcept
{
    return source ? &project.sourceTrackSettings.gain : &project.scoreTrackSettings.gain;
}

//==============================================================================
void ProjectDataController::apply (const HistoryAction& entry)
{
    project = entry.getDocument();
    current = &entry;
    selectPackageOf (project);
}

void ProjectDataController::selectPackageOf (const ProjectData& document)
{
    if (assets == nullptr)
        return;

    if (auto* package = lastPackageWithId (assets->packages, document.packageId))
        assets->selectedPackage = package;
}
