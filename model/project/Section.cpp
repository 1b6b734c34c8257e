#include "Section.h"

int nextSectionId = 0;

Section::Section (ScorePartType sectionType)
    : type (sectionType), id (nextSectionId++)
{
}

bool compareSectionsByTime (const Section& a, const Section& b)
{
    return a.scoreTime.toBeats() < b.scoreTime.toBeats();
}

nlohmann::json sectionToJson (const Section& section)
{
    return {
        { "scoreTime", formatScoreTime (section.scoreTime) },
        { "type", scorePartTypeName (section.type) },
        { "usesTheme", section.usesTheme },
    };
}

std::unique_ptr<Section> sectionFromJson (nlohmann::json element)
{
    // Keyed access on a non-const value turns a null element into an object
    // and yields null for a missing key, which get<>() then refuses.
    const auto typeName = element["type"].get<std::string>();
    const auto time = parseStoredScoreTime (element["scoreTime"].get<std::string>());
    const auto usesTheme = element["usesTheme"].get<bool>();

    auto section = std::make_unique<Section> (static_cast<ScorePartType> (scorePartTypeIndex (typeName)));
    section->scoreTime = time;
    section->usesTheme = usesTheme;
    return section;
}
