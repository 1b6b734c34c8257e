/*
 * Checks how sections get their ids and how one is written to and read from JSON. Ids come from
 * the shared counter nextSectionId, which a new section advances and a copy does not. The tests
 * read the counter first, as its value depends on what ran before.
 */
#include "model/project/Section.h"

#include <gtest/gtest.h>

TEST (Section, NewSectionsTakeFreshIdsAndCopiesKeepThem)
{
    const auto before = nextSectionId;
    Section a (Climax);
    Section b (Silence);
    EXPECT_EQ (a.id, before);
    EXPECT_EQ (b.id, before + 1);
    EXPECT_EQ (nextSectionId, before + 2);

    a.partNames = { "A", "B" };
    const Section copy = a;
    EXPECT_EQ (copy.id, a.id);
    EXPECT_EQ (copy.partNames, a.partNames);
    EXPECT_EQ (nextSectionId, before + 2);

    EXPECT_EQ (a.scoreTime.toBeats(), 0.0);
    EXPECT_FALSE (a.usesTheme);
}

TEST (Section, JsonElement)
{
    Section section (SonicLogo);
    section.scoreTime = { 3, 1, 0.0 };
    section.usesTheme = true;

    const auto json = sectionToJson (section);
    EXPECT_EQ (json.dump(), R"({"scoreTime":"3.1","type":"Sonic Logo","usesTheme":true})");

    const auto before = nextSectionId;
    const auto read = sectionFromJson (json);
    EXPECT_EQ (read->type, SonicLogo);
    EXPECT_EQ (read->scoreTime.bar, 3);
    EXPECT_EQ (read->scoreTime.beat, 1);
    EXPECT_TRUE (read->usesTheme);
    // The text holds no id, so a section that is read takes the next free one.
    EXPECT_EQ (read->id, before);
    EXPECT_EQ (nextSectionId, before + 1);

    // A type outside the named ones is written as an empty text, not refused.
    Section outside (static_cast<ScorePartType> (9));
    EXPECT_EQ (sectionToJson (outside)["type"], "");
    EXPECT_EQ (sectionToJson (outside)["scoreTime"], "");
}

TEST (Section, JsonElementReading)
{
    const auto unknownType = sectionFromJson (nlohmann::json::parse (R"({"type":"Outro","scoreTime":"3.1","usesTheme":true,"extra":1})"));
    EXPECT_EQ (unknownType->type, Start);
    EXPECT_EQ (unknownType->scoreTime.bar, 3);

    struct Bad { const char* json; int code; };
    // 302 is the library's code for a value of the wrong type. A missing scoreTime gives it too,
    // not the 403 that json::at throws, while looking up a name in an array gives 305.
    const Bad bad[] = {
        { R"({"type":"Climax","scoreTime":"","usesTheme":1})", 302 },
        { R"({"type":"Climax","usesTheme":true})", 302 },
        { R"({"type":2,"scoreTime":"","usesTheme":true})", 302 },
        { R"(null)", 302 },
        { R"([1,2])", 305 },
    };

    for (const auto& b : bad)
    {
        SCOPED_TRACE (b.json);
        try
        {
            sectionFromJson (nlohmann::json::parse (b.json));
            ADD_FAILURE() << "no exception";
        }
        catch (const nlohmann::json::exception& e)
        {
            EXPECT_EQ (e.id, b.code) << e.what();
        }
    }

    // Unreadable time text is no JSON error, so callers must catch more than json::exception.
    EXPECT_THROW (sectionFromJson (nlohmann::json::parse (R"({"type":"Climax","scoreTime":"x.1","usesTheme":true})")),
                  std::invalid_argument);
}
