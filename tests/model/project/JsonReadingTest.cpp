#include "model/project/JsonReading.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** `levels` arrays or objects inside one another around a number. */
std::string nested (int levels, bool objects = false)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += objects ? "{\"k\":" : "[";

    text += "1";

    for (int i = 0; i < levels; ++i)
        text += objects ? "}" : "]";

    return text;
}
} // namespace

TEST (JsonReading, DepthLimitRefusesDeepTextAsAParseError)
{
    const struct
    {
        const char* name;
        std::string text;
        bool readable;
    } cases[] = {
        { "flat", "[1, {\"a\": [2]}]", true },
        { "arrays at the limit", nested (maximumJsonDepth), true },
        { "objects at the limit", nested (maximumJsonDepth, true), true },
        { "arrays one deeper", nested (maximumJsonDepth + 1), false },
        { "objects one deeper", nested (maximumJsonDepth + 1, true), false },
        { "fifty thousand brackets", "{\"packages\":" + std::string (50000, '[') + std::string (50000, ']') + "}", false },
        { "unclosed deep text", std::string (100000, '['), false },
        { "not JSON", "{\"a\": ", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (c.readable)
            EXPECT_EQ (parseJsonWithDepthLimit (c.text), nlohmann::json::parse (c.text));
        else
            EXPECT_THROW (parseJsonWithDepthLimit (c.text), nlohmann::json::parse_error);
    }
}
