/*
 * Reads one effect pack from a JSON element: missing keys, an empty object and null fall back to
 * defaults, unknown keys are skipped, and a wrong type throws.
 */
#include "model/catalogue/FXPack.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST (FXPack, ReadsItsKeysWithDefaults)
{
    const struct
    {
        const char* element;
        std::string name;
        // A fractional id loses its fraction, so 2.5 gives 2.
        int id;
        int tempo;
        bool state;
    } cases[] = {
        { R"({"name": "Hits", "id": 3, "tempo": 100, "state": true, "extra": 1})", "Hits", 3, 100, true },
        { R"({"id": 2.5})", "", 2, 0, false },
        { "{}", "", 0, 0, false },
        { "null", "", 0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        const FXPack pack (json::parse (c.element));
        EXPECT_EQ (pack.name, c.name);
        EXPECT_EQ (pack.id, c.id);
        EXPECT_EQ (pack.tempo, c.tempo);
        EXPECT_EQ (pack.state, c.state);
        // Reading the element links no samples.
        EXPECT_TRUE (pack.samples.empty());
    }

    EXPECT_THROW (FXPack (json::parse (R"({"state": "yes"})")), json::type_error);
}
