/*
 * Builds, reads and writes the project document. Reading fills a separate ProjectReading in a
 * fixed order: sections and package id come before the score, because the score is read against
 * both the package and the sections. Events left without a sample then get the package's logo or
 * are removed. Only projectFromJson changes an existing document or the selection, and it does so
 * once the whole read has succeeded.
 */
#include "ProjectData.h"

#include "model/project/JsonReading.h"
#include "model/project/ProjectLimits.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/PackageCatalogue.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

ProjectData::ProjectData()
{
    for (auto type : { Start, BuildUp, Climax, BuildDown, SonicLogo })
        sections.add (std::make_unique<Section> (type));
}

ProjectData& ProjectData::operator= (const ProjectData& other)
{
    // Copy, then move: juce::URL's copy assignment hands memcpy a null
    // pointer for its empty post data, which the undefined-behaviour
    // sanitizer stops on; its copy constructor does not.
    if (this != &other)
        *this = ProjectData (other);

    return *this;
}

ProjectData ProjectData::withoutSections()
{
    return ProjectData (NoSections {});
}

void ProjectData::projectFromJson (const nlohmann::json& json, PackageCatalogue& assets)
{
    auto reading = readProjectJson (json, assets.packages, assets.selectedPackage);
    *this = std::move (reading.project);

    // Without a match the selection stays, and it is the package the score's samples were resolved
    // in.
    if (reading.package != nullptr)
        assets.selectedPackage = reading.package;
}

//==============================================================================
namespace
{
/** Puts the sonic logo in place of every event sample that did not resolve,
    or drops such events when there is no package to take it from. */
void replaceUnresolvedEvents (Score& score, const Package* package)
{
    // Null without a package, and also when the package holds no logo. The package keeps
    // ownership; the score only gets a plain pointer.
    Sample* logo = package != nullptr ? package->sonicLogo.get() : nullptr;

    // Takes the pointer by reference, so one function repairs both the events and the parts' event
    // lists in place.
    const auto fill = [logo] (Sample*& sample)
    {
        if (sample == nullptr)
            sample = logo;
    };

    for (auto& event : score.events)
        fill (event.sample);

    // Has to follow the filling: with a logo no null is left and nothing is erased, without one
    // exactly the unresolved events go.
    score.events.erase (std::remove_if (score.events.begin(), score.events.end(),
                                        [] (const ScoreEvent& e) { return e.sample == nullptr; }),
                        score.events.end());

    for (auto& part : score.parts)
    {
        std::for_each (part.eventList.begin(), part.eventList.end(), fill);
        part.eventList.erase (std::remove (part.eventList.begin(), part.eventList.end(), nullptr),
                              part.eventList.end());
    }
}
} // namespace

ProjectReading readProjectJson (const nlohmann::json& json, std::vector<Package>* packages, Package* fallback)
{
    // Starts without sections, since the ones read are appended and would otherwise follow the
    // five default ones.
    ProjectReading reading { ProjectData::withoutSections(), nullptr };
    auto& project = reading.project;

    const auto& sections = jsonMember (json, "sections");

    // A missing list is null and has size 0, so it passes. The limit is tested before the first
    // section is built.
    if (sections.size() > maximumSections)
        throw std::out_of_range ("The project has more than " + std::to_string (maximumSections) + " sections");

    if (! sections.is_null())
        for (const auto& element : sections)
            project.sections.add (sectionFromJson (jsonMember (element, "timeMarker")));

    const auto videoText = jsonMember (json, "videoUrl").get<std::string>();

    // The framework's URL would end at the NUL: the video opened would not be
    // the one the file names.
    if (videoText.find ('\0') != std::string::npos)
        throw std::invalid_argument ("The video URL holds a NUL character");

    project.videoUrl = juce::URL (juce::String::fromUTF8 (videoText.data(), static_cast<int> (videoText.size())));
    project.packageId = jsonToInt (jsonMember (json, "packageId"));

    reading.package = lastPackageWithId (packages, project.packageId);
    // The fallback only helps to resolve samples: packageId keeps the number from the file and
    // reading.package stays null.
    const auto* package = reading.package != nullptr ? reading.package : fallback;

    project.score = scoreFromJson (jsonMember (json, "score"), package, project.sections.getSections());
    replaceUnresolvedEvents (project.score, package);

    // An absent key and an unusable value differ: without "sourceTrackSettings" the gain is -60,
    // but with that key holding null or no numeric gain it is 0.
    const auto readGain = [&json] (const char* key, float missing)
    {
        return json.is_object() && json.contains (key) ? trackSettingsFromJson (json[key]) : missing;
    };

    project.scoreTrackSettings.gain = readGain ("scoreTrackSettings", 0.0f);
    project.sourceTrackSettings.gain = readGain ("sourceTrackSettings", TrackSettings::silentGain);
    return reading;
}

nlohmann::json projectToJson (const ProjectData& project)
{
    // Starts as null and becomes an array at the first push_back; readProjectJson accepts null as
    // no sections.
    nlohmann::json sections;

    for (const auto& section : project.sections)
        sections.push_back (nlohmann::json::object ({ { "timeMarker", sectionToJson (*section) } }));

    return {
        { "packageId", project.packageId },
        { "score", scoreToJson (project.score) },
        { "scoreTrackSettings", trackSettingsToJson (project.scoreTrackSettings) },
        { "sections", std::move (sections) },
        { "sourceTrackSettings", trackSettingsToJson (project.sourceTrackSettings) },
        { "videoUrl", project.videoUrl.toString (false).toStdString() },
    };
}

nlohmann::json trackSettingsToJson (const TrackSettings& settings)
{
    return { { "gain", static_cast<double> (settings.gain) } };
}

float trackSettingsFromJson (const nlohmann::json& json)
{
    if (! json.is_object())
        return 0.0f;

    const auto found = json.find ("gain");

    if (found == json.end() || ! found->is_number())
        return 0.0f;

    // Clamped as a double: a number beyond the float range has no float.
    const auto gain = std::clamp (found->get<double>(), static_cast<double> (TrackSettings::silentGain),
                                  static_cast<double> (TrackSettings::fullGain));
    // For example, 6.0 gives 0, -75.5 gives -60 and -12.5 stays as it is.
    return static_cast<float> (gain);
}

Package* lastPackageWithId (std::vector<Package>* packages, int id)
{
    if (packages == nullptr)
        return nullptr;

    // The search runs to the end, so the later of two equal ids wins: with ids 3, 7, 3, asking for
    // 3 gives the third package. The pointer refers into the vector and is valid only until its
    // elements are moved or removed.
    Package* match = nullptr;

    for (auto& package : *packages)
        if (package.id == id)
            match = &package;

    return match;
}
