/*
 * Pairs a full project document with the kind of edit that led to it, and turns such entries into
 * list text and stored JSON. One table, indexed by the enum's value, supplies both the stored and
 * the shown names, and the reverse lookup is built from it, so writing and reading agree. Entries
 * made from an edit or from another entry take the current time, while one read from JSON keeps
 * its stored time.
 */
#include "HistoryAction.h"

#include "model/project/JsonReading.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/PackageCatalogue.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace
{
struct TypeNames
{
    const char* stored;
    const char* shown;
};

// A row's position is its HistoryActionType value, so both lists must keep the same order. Stored
// names must differ from one another, and renaming one makes entries already saved under the old
// name read as None.
constexpr std::array<TypeNames, 13> typeNames { {
    { "None", "" },
    { "NewProject", "New project" },
    { "LoadProject", "Load project" },
    { "SelectAudioTrack", "Select audio track" },
    { "SelectVideo", "Select video" },
    { "Reshuffle", "Reshuffle section" },
    { "ChangeSectionLength", "Change section length" },
    { "MoveSection", "Move section" },
    { "ChangeSectionType", "Change section type" },
    { "ChangeUseTheme", "Change use theme" },
    { "AddSection", "Add section" },
    { "RemoveSection", "Remove section" },
    { "VolumeChange", "Change volume" },
} };

const TypeNames& namesOf (HistoryActionType type)
{
    // The range is tested while the index is still signed, so -1 gives row 0 instead of a huge
    // size_t. Likewise 13 gives row 0, and 5 gives the Reshuffle row.
    const auto index = static_cast<int> (type);
    return index > 0 && index < static_cast<int> (typeNames.size()) ? typeNames[static_cast<size_t> (index)]
                                                                      : typeNames[0];
}

/** The video's file name when it is an existing local file, else the URL's
    text. */
juce::String videoText (const juce::URL& url)
{
    // A local URL whose file no longer exists falls through to the full URL text.
    if (url.isLocalFile())
    {
        const auto file = url.getLocalFile();

        if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            return file.getFileName();
    }

    return url.toString (false);
}
} // namespace

std::string historyActionName (HistoryActionType type)
{
    return namesOf (type).stored;
}

juce::String historyActionDisplayText (HistoryActionType type)
{
    return namesOf (type).shown;
}

const std::map<std::string, HistoryActionType>& historyActionsByName()
{
    static const auto names = []
    {
        std::map<std::string, HistoryActionType> map;

        for (size_t i = 0; i < typeNames.size(); ++i)
            map.emplace (typeNames[i].stored, static_cast<HistoryActionType> (i));

        return map;
    }();

    return names;
}

//==============================================================================
HistoryAction::HistoryAction (ProjectData document, HistoryActionType actionType)
    : projectData (std::move (document)),
      timestamp (juce::Time::currentTimeMillis()),
      type (actionType)
{
}

HistoryAction::HistoryAction (const HistoryAction& entry, juce::String name, juce::Colour statusColour)
    : projectData (entry.projectData),
      timestamp (juce::Time::currentTimeMillis()),
      snapshotName (std::move (name)),
      colour (statusColour),
      type (entry.type),
      snapshot (true)
{
}

// Private, because only fromJson may choose the time and the snapshot flag; the public
// constructors read the clock and set the flag themselves.
HistoryAction::HistoryAction (ProjectData document, int64_t time, juce::String name, juce::Colour statusColour,
                              HistoryActionType actionType, bool isStoredSnapshot)
    : projectData (std::move (document)),
      timestamp (time),
      snapshotName (std::move (name)),
      colour (statusColour),
      type (actionType),
      snapshot (isStoredSnapshot)
{
}

juce::String HistoryAction::getDescription (const PackageCatalogue& assets, bool withTime) const
{
    auto text = historyActionDisplayText (type);

    if (type == HistoryActionType::SelectAudioTrack)
    {
        // The package name is looked up at display time, since the entry holds only its id. An id
        // that no package has leaves the text ending in " : ".
        const auto* package = lastPackageWithId (assets.packages, projectData.packageId);
        text << " : " << (package != nullptr ? juce::String::fromUTF8 (package->name.data(), static_cast<int> (package->name.size()))
                                              : juce::String());
    }
    else if (type == HistoryActionType::SelectVideo)
    {
        if (projectData.videoUrl.toString (false).isEmpty())
            text << " : No video";
        else
            text << " : " << videoText (projectData.videoUrl);
    }

    auto result = snapshotName.isNotEmpty() ? snapshotName : text;

    if (withTime)
        result = juce::Time (timestamp).formatted ("%d/%m/%y %H:%M") + " - " + result;

    return result;
}

// The snapshot flag is not written, so fromJson marks whatever it reads as a snapshot. The colour
// becomes hexadecimal ARGB text: opaque green is stored as "ff00ff00".
nlohmann::json HistoryAction::toJson() const
{
    return {
        { "color", colour.toString().toStdString() },
        { "event", historyActionName (type) },
        { "projectData", projectToJson (projectData) },
        { "snapshotName", snapshotName.toStdString() },
        { "timestamp", timestamp },
    };
}

HistoryAction HistoryAction::fromJson (const nlohmann::json& json, std::vector<Package>* packages, Package* fallback)
{
    // A missing key reads as null, which the conversion to a string refuses, so an absent name,
    // colour or event ends the read with an exception.
    const auto name = jsonMember (json, "snapshotName").get<std::string>();

    // A name typed in the editor ends at a NUL; the name read would not be
    // the one the file holds.
    if (name.find ('\0') != std::string::npos)
        throw std::invalid_argument ("The snapshot name holds a NUL character");

    const auto time = jsonToInt64 (jsonMember (json, "timestamp"));
    const auto colourText = jsonMember (json, "color").get<std::string>();
    const auto eventName = jsonMember (json, "event").get<std::string>();

    const auto& byName = historyActionsByName();
    const auto found = byName.find (eventName);
    // An unknown event name is no error: the entry is kept, with type None.
    const auto actionType = found != byName.end() ? found->second : HistoryActionType::None;

    // Only the document is taken from the reading. The package found with it is ignored, which
    // leaves the selection alone.
    auto reading = readProjectJson (jsonMember (json, "projectData"), packages, fallback);

    // The hex conversion skips characters that are not hex digits, so odd colour text gives some
    // colour instead of an error, and empty text gives transparent 0.
    return { std::move (reading.project), time, juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())),
             juce::Colour (static_cast<juce::uint32> (juce::String (colourText).getHexValue32())),
             actionType, true };
}

HistoryAction HistoryAction::fromJson (const nlohmann::json& json, const PackageCatalogue& assets)
{
    return fromJson (json, assets.packages, assets.selectedPackage);
}

bool compareActionsByTime (const HistoryAction& a, const HistoryAction& b)
{
    // Strictly less, as the standard sort functions require; two entries of the same millisecond
    // count as equal.
    return a.getTimestamp() < b.getTimestamp();
}
