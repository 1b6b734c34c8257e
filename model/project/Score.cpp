#include "Score.h"

#include "model/project/JsonReading.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"
#include "model/catalogue/PackageCatalogue.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

ScorePart::ScorePart (Section partSection, int loops, int events)
    : section (std::move (partSection)), loopCount (loops), eventCount (events)
{
}

ScorePart::ScorePart (ScorePart&& other) noexcept
    : theme (other.theme),
      loopList (std::move (other.loopList)),
      eventList (std::move (other.eventList)),
      section (other.section),
      currentPartName (std::move (other.currentPartName)),
      isLast (other.isLast),
      loopCount (other.loopCount),
      eventCount (other.eventCount)
{
    other.loopList.clear();
    other.eventList.clear();
    other.currentPartName.clear();
    other.section.partNames.clear();
}

ScorePart& ScorePart::operator= (ScorePart&& other) noexcept
{
    if (this != &other)
    {
        theme = other.theme;
        loopList = std::move (other.loopList);
        eventList = std::move (other.eventList);
        section = other.section;
        currentPartName = std::move (other.currentPartName);
        isLast = other.isLast;
        loopCount = other.loopCount;
        eventCount = other.eventCount;

        other.loopList.clear();
        other.eventList.clear();
        other.currentPartName.clear();
        other.section.partNames.clear();
    }

    return *this;
}

//==============================================================================
namespace
{
void append (nlohmann::json& list, nlohmann::json element)
{
    // Appending to null makes an array, so an empty list stays null.
    list.push_back (std::move (element));
}

std::string readText (const nlohmann::json& object, const char* key)
{
    return jsonMember (object, key).get<std::string>();
}

ScoreTime readTime (const nlohmann::json& object, const char* key)
{
    return parseStoredScoreTime (readText (object, key));
}

/** A list or a count read from a part, refused past what the section-type
    table gives any part. */
void checkAtMost (size_t value, int largest, const char* what)
{
    if (value > static_cast<size_t> (largest))
        throw std::out_of_range (std::string ("The score has a part with more ") + what + " than any part holds");
}

int readCount (const nlohmann::json& object, const char* key, int largest)
{
    const auto count = jsonToInt (jsonMember (object, key));

    if (count < 0)
        throw std::out_of_range (std::string ("The score has a part with a negative ") + key);

    checkAtMost (static_cast<size_t> (count), largest, key);
    return count;
}

enum class Unresolved
{
    keep,
    drop
};

std::vector<Sample*> readSampleList (const nlohmann::json& list, const Package* package, Unresolved unresolved)
{
    std::vector<Sample*> samples;

    if (list.is_null())
        return samples;

    for (const auto& element : list)
    {
        auto* sample = findPackageSample (package, jsonToInt (element));

        if (sample != nullptr || unresolved == Unresolved::keep)
            samples.push_back (sample);
    }

    return samples;
}
} // namespace

nlohmann::json scoreToJson (const Score& score)
{
    nlohmann::json events;
    nlohmann::json parts;

    for (const auto& event : score.events)
        if (event.sample != nullptr)
            append (events, scoreEventToJson (event));

    for (const auto& part : score.parts)
        append (parts, scorePartToJson (part));

    return { { "events", std::move (events) }, { "parts", std::move (parts) } };
}

nlohmann::json scoreEventToJson (const ScoreEvent& event)
{
    return {
        { "audioFileId", event.sample != nullptr ? event.sample->id : -1 },
        { "fadeOutTime", formatScoreTime (event.fadeOutTime) },
        { "length", formatScoreTime (event.length) },
        { "start", formatScoreTime (event.start) },
    };
}

nlohmann::json scorePartToJson (const ScorePart& part)
{
    return {
        { "currentPartName", part.currentPartName },
        { "eventCount", part.eventCount },
        { "eventList", sampleIdsToJson (part.eventList) },
        { "loopCount", part.loopCount },
        { "loopList", sampleIdsToJson (part.loopList) },
        { "theme", part.theme != nullptr ? part.theme->id : -1 },
    };
}

nlohmann::json sampleIdsToJson (const std::vector<Sample*>& samples)
{
    nlohmann::json ids;

    for (const auto* sample : samples)
        if (sample != nullptr)
            append (ids, sample->id);

    return ids;
}

Score scoreFromJson (const nlohmann::json& json, const Package* package, std::vector<Section> sections)
{
    Score score;

    const auto& events = jsonMember (json, "events");

    if (! events.is_null())
    {
        // The layout places each loop, event and theme of a part once.
        const auto perSection = static_cast<size_t> (largestLoopCount() + largestEventCount() + 1);

        if (events.size() > perSection * sections.size())
            throw std::out_of_range ("The score has more events than its sections can hold");

        for (const auto& element : events)
        {
            ScoreEvent event;
            event.start = readTime (element, "start");
            event.length = readTime (element, "length");
            event.fadeOutTime = readTime (element, "fadeOutTime");
            event.sample = findPackageSample (package, jsonToInt (jsonMember (element, "audioFileId")));
            score.events.push_back (event);
        }
    }

    const auto& parts = jsonMember (json, "parts");

    if (! parts.is_null())
    {
        size_t index = 0;

        for (const auto& element : parts)
        {
            if (index >= sections.size())
                throw std::out_of_range ("The score has more parts than the project has sections");

            score.parts.push_back (scorePartFromJson (element, package, sections[index++]));
        }
    }

    return score;
}

Score scoreFromJson (const nlohmann::json& json, const PackageCatalogue& assets, std::vector<Section> sections)
{
    return scoreFromJson (json, assets.selectedPackage, std::move (sections));
}

ScorePart scorePartFromJson (const nlohmann::json& json, const Package* package, Section section)
{
    auto* theme = findPackageSample (package, jsonToInt (jsonMember (json, "theme")));
    const auto& loopIds = jsonMember (json, "loopList");
    const auto& eventIds = jsonMember (json, "eventList");
    checkAtMost (loopIds.size(), largestLoopCount(), "loops");
    checkAtMost (eventIds.size(), largestEventCount(), "events");

    // A loop that is gone is dropped, so the part is simply short of loops
    // until the arranger fills it again. A null event is kept: the project
    // reader puts the package's sonic logo in its place.
    auto loops = readSampleList (loopIds, package, Unresolved::drop);
    auto events = readSampleList (eventIds, package, Unresolved::keep);
    auto name = readText (json, "currentPartName");
    const auto loopCount = readCount (json, "loopCount", largestLoopCount());
    const auto eventCount = readCount (json, "eventCount", largestEventCount());

    ScorePart part (std::move (section), loopCount, eventCount);
    part.theme = theme;
    part.loopList = std::move (loops);
    part.eventList = std::move (events);
    part.currentPartName = std::move (name);
    return part;
}

ScorePart scorePartFromJson (const nlohmann::json& json, const PackageCatalogue& assets, Section section)
{
    return scorePartFromJson (json, assets.selectedPackage, std::move (section));
}

Sample* findPackageSample (const Package* package, int id)
{
    if (package == nullptr)
        return nullptr;

    const auto found = std::find_if (package->samples.begin(), package->samples.end(),
                                     [id] (const Sample* s) { return s != nullptr && s->id == id; });
    return found != package->samples.end() ? *found : nullptr;
}

//==============================================================================
std::vector<Sample*> loopsWithTheme (const ScorePart& part)
{
    auto samples = part.loopList;

    if (part.theme != nullptr)
        samples.push_back (part.theme);

    return samples;
}

bool loopSharesInstrument (const std::vector<Sample*>& samples, std::vector<std::string> instruments)
{
    for (const auto* sample : samples)
        if (sample != nullptr)
            for (const auto& tag : sample->instruments)
                if (std::find (instruments.begin(), instruments.end(), tag) != instruments.end())
                    return true;

    return false;
}

std::vector<std::string> collectPartNames (const std::vector<Sample*>& samples)
{
    std::vector<std::string> names;

    for (const auto* sample : samples)
        if (sample != nullptr)
            for (const auto& name : sample->parts)
                if (std::find (names.begin(), names.end(), name) == names.end())
                    names.push_back (name);

    return names;
}
