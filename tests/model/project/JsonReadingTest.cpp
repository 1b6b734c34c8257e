/*
 * Checks two guards on JSON input: parseJsonWithDepthLimit refuses text nested deeper than
 * maximumJsonDepth, and jsonToInt and jsonToInt64 refuse numbers their result type cannot hold.
 * Both tests walk a table of texts and put the row in a trace, so a failure shows which text
 * caused it. Accepted text must give the same value as the plain nlohmann parser. The builders at
 * the top make texts too long to write out.
 */
#include "model/project/JsonReading.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
/** `levels` arrays or objects inside one another around a number. */
std::string nested (int levels, bool objects = false)
{
    // nested (2) gives [[1]] and nested (2, true) gives {"k":{"k":1}}. The number inside adds no
    // level of its own.
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += objects ? "{\"k\":" : "[";

    text += "1";

    for (int i = 0; i < levels; ++i)
        text += objects ? "}" : "]";

    return text;
}
/** A list of that many small objects: read in time that grows with its
    length (a search of the list for every object read would take hours). */
std::string objects (int count)
{
    std::string text = "[";

    // The comma goes before each object but the first, since JSON allows none after the last.
    for (int i = 0; i < count; ++i)
        text += i == 0 ? "{\"k\":1}" : ",{\"k\":1}";

    return text + "]";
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
        { "brackets in strings", "[\"" + std::string (40, '[') + "\", {\"}}\\\"{{\": \"]\"}]", true },
        { "a hundred thousand objects in a list", objects (100000), true },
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

        // Text that is too deep has to fail with the parser's own parse_error, so a caller can
        // handle it together with broken text.
        if (c.readable)
            EXPECT_EQ (parseJsonWithDepthLimit (c.text), nlohmann::json::parse (c.text));
        else
            EXPECT_THROW (parseJsonWithDepthLimit (c.text), nlohmann::json::parse_error);
    }
}

TEST (JsonReading, NumbersOutsideTheIntegerRangeAreRefusedNotCut)
{
    const struct
    {
        const char* text;
        bool isInt, isInt64;
        // Compared just where isInt is true; the 0 in the other rows is a filler. The lowest int
        // is written as -2147483647 - 1 because 2147483648 does not fit an int.
        int expected;
    } cases[] = {
        { "7", true, true, 7 },
        { "true", true, true, 1 },
        { "-2.9", true, true, -2 },
        { "2147483647", true, true, 2147483647 },
        { "-2147483648", true, true, -2147483647 - 1 },
        { "2147483648", false, true, 0 },
        { "-2147483649", false, true, 0 },
        { "4294967296", false, true, 0 },        // its low 32 bits are 0
        { "1099511627776", false, true, 0 },     // 2^40
        { "9223372036854775807", false, true, 0 },
        { "-9223372036854775808", false, true, 0 },
        { "9223372036854775808", false, false, 0 },
        { "18446744073709551615", false, false, 0 },
        { "1e300", false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = nlohmann::json::parse (c.text);

        if (c.isInt)
            EXPECT_EQ (jsonToInt (value), c.expected);
        else
            EXPECT_THROW (jsonToInt (value), std::out_of_range);

        if (c.isInt64)
            EXPECT_NO_THROW (jsonToInt64 (value));
        else
            EXPECT_THROW (jsonToInt64 (value), std::out_of_range);
    }
}
