/*
 * Pins down helpers that split tag strings, read typed values, parse text and judge file names,
 * driven by tables of cases. The getters treat absence and wrong type differently: a missing key,
 * null or a non-object gives a default, while a present value of the wrong type throws.
 */
#include "model/catalogue/CatalogueJson.h"

#include <gtest/gtest.h>

#include <limits>

using nlohmann::json;

TEST (CatalogueJson, SplitStringDropsEmptyTokensAndTrimsNothing)
{
    // Runs of separators yield no empty tokens, so ;a;;b; gives a and b. Spaces are kept: a single
    // space is a token of its own.
    const struct
    {
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        { "", {} },
        { ";", {} },
        { ";;;", {} },
        { "a", { "a" } },
        { "a;b;c", { "a", "b", "c" } },
        { ";a;;b;", { "a", "b" } },
        { "verse; chorus", { "verse", " chorus" } },
        { " ", { " " } },
        { "a,b;c", { "a,b", "c" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("text \"" + c.text + "\"");
        EXPECT_EQ (splitString (c.text, ';'), c.expected);
    }
}

TEST (CatalogueJson, GettersGiveDefaultsForMissingNullOrNonObject)
{
    const json values[] = { json::parse (R"({"other": 1})"), json::parse (R"({"k": null})"),
                            json(), json (5), json ("text"), json::array ({ 1, 2 }) };

    for (const auto& value : values)
    {
        SCOPED_TRACE (value.dump());
        EXPECT_EQ (getJsonString (value, "k"), "");
        EXPECT_EQ (getJsonInt (value, "k"), 0);
        EXPECT_FALSE (getJsonBool (value, "k"));
    }
}

TEST (CatalogueJson, GetJsonIntConvertsAsTheLibraryDoes)
{
    // Fractions are cut towards zero, so -3.7 gives -3. An integer too wide for int keeps its low
    // 32 bits: 4294967297 is 2^32 + 1 and gives 1. Floating-point values out of range stop at the
    // int limits instead.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        { R"({"k": 12})", 12 },
        { R"({"k": -5})", -5 },
        { R"({"k": 2.9})", 2 },
        { R"({"k": -3.7})", -3 },
        { R"({"k": true})", 1 },
        { R"({"k": false})", 0 },
        { R"({"k": 4294967297})", 1 },
        { R"({"k": 1e300})", std::numeric_limits<int>::max() },
        { R"({"k": -1e300})", std::numeric_limits<int>::min() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (getJsonInt (json::parse (c.text), "k"), c.expected);
    }
}

TEST (CatalogueJson, GettersRaiseTheLibraryTypeErrorForWrongTypes)
{
    const struct
    {
        const char* text;
        int getter; // 0 string, 1 int, 2 bool
        const char* message;
    } cases[] = {
        { R"({"k": 3})", 0, "type must be string, but is number" },
        { R"({"k": true})", 0, "type must be string, but is boolean" },
        { R"({"k": "3"})", 1, "type must be number, but is string" },
        { R"({"k": [1]})", 1, "type must be number, but is array" },
        { R"({"k": 1})", 2, "type must be boolean, but is number" },
        { R"({"k": "true"})", 2, "type must be boolean, but is string" },
        { R"({"k": {}})", 2, "type must be boolean, but is object" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto value = json::parse (c.text);

        // Caught by hand rather than with EXPECT_THROW, because the id and the message are checked
        // too.
        try
        {
            if (c.getter == 0)
                getJsonString (value, "k");
            else if (c.getter == 1)
                getJsonInt (value, "k");
            else
                getJsonBool (value, "k");

            ADD_FAILURE() << "no exception";
        }
        catch (const json::type_error& e)
        {
            EXPECT_EQ (e.id, 302);
            // The library puts its own prefix before the message, so a search for the text
            // replaces an exact comparison.
            EXPECT_NE (std::string (e.what()).find (c.message), std::string::npos) << e.what();
        }
    }
}

TEST (CatalogueJson, ParseJsonTextAcceptsOneValueOnly)
{
    // Empty text is an error, not null. Whitespace around the single value is fine, but further
    // text after it is not.
    EXPECT_THROW (parseJsonText (""), json::parse_error);
    EXPECT_THROW (parseJsonText ("[1] x"), json::parse_error);
    EXPECT_THROW (parseJsonText ("[1,"), json::parse_error);
    EXPECT_EQ (parseJsonText (" [1, 2] \n"), json::array ({ 1, 2 }));
    EXPECT_TRUE (parseJsonText ("null").is_null());
}

TEST (CatalogueJson, SafeAssetFileNames)
{
    // A name is refused for a slash or backslash, two dots in a row anywhere, a lone dot, a NUL,
    // or more than 249 bytes. Bytes count, not characters: 243 letters, a two-byte accent and .wav
    // make 249, and one letter more is refused. An empty name passes.
    const struct
    {
        // Held as std::string, since a C string would end at the NUL in the middle of one of the
        // names.
        std::string name;
        bool safe;
    } cases[] = {
        { "kick.wav", true },
        { "", true },
        { "my loop (1).flac", true },
        { ".hidden.wav", true },
        { "a/b.wav", false },
        { "/etc/passwd", false },
        { "..\\x.wav", false },
        { "sub\\x.wav", false },
        { "..", false },
        { "x..wav", false },
        { ".", false },
        { std::string ("a\0b", 3), false },
        { std::string (245, 'x') + ".wav", true }, // 249 bytes
        { std::string (246, 'x') + ".wav", false }, // 250
        { std::string (251, 'x') + ".wav", false }, // 255
        { std::string (252, 'x') + ".wav", false }, // 256
        { std::string (243, 'e') + "\xc3\xa9.wav", true }, // 249 bytes: the accent counts two
        { std::string (244, 'e') + "\xc3\xa9.wav", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("name \"" + c.name + "\"");
        EXPECT_EQ (isSafeAssetFileName (c.name), c.safe);
    }
}
