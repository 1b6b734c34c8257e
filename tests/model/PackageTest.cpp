/*
 * Checks how a Package is read from JSON, turned into a key and moved. The JSON cases run from a
 * full object through missing and null values to wrongly typed ones, which have to throw. The move
 * test then follows pointers through an erase and a move construction: sonicLogo and preview
 * belong to the package, while samples only points at objects owned elsewhere.
 */
#include "model/FXPack.h"
#include "model/Package.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST (Package, ReadsEveryKey)
{
    const Package package (json::parse (R"({
        "name": "Morning", "id": 12, "tempo": 96, "brand": "Acme", "introParts": "intro;outro",
        "climaxParts": ";chorus;", "sonicLogo": "logo_12.wav", "preview": "preview.wav",
        "imageName": "cover.png", "isrc": "XX-000", "state": true, "tags": "Pop;Calm;Acoustic",
        "imageUrl": "ignored", "samples": [1, 2]
    })"));

    EXPECT_EQ (package.name, "Morning");
    EXPECT_EQ (package.id, 12);
    EXPECT_EQ (package.tempo, 96);
    EXPECT_EQ (package.brand, "Acme");
    EXPECT_EQ (package.introParts, (std::vector<std::string> { "intro", "outro" }));
    // Empty pieces around a separator are dropped: ";chorus;" splits into "", "chorus" and "", and
    // only "chorus" stays.
    EXPECT_EQ (package.climaxParts, (std::vector<std::string> { "chorus" }));
    EXPECT_EQ (package.imageName, "cover.png");
    EXPECT_EQ (package.isrc, "XX-000");
    EXPECT_TRUE (package.state);
    EXPECT_EQ (package.tags, (std::vector<std::string> { "Pop", "Calm", "Acoustic" }));
    // Both keys are present in the input above, yet reading must leave these members at their
    // defaults.
    EXPECT_EQ (package.imageUrl, "");
    EXPECT_TRUE (package.samples.empty());

    ASSERT_NE (package.sonicLogo, nullptr);
    EXPECT_EQ (package.sonicLogo->name, "logo_12.wav");
    EXPECT_EQ (package.sonicLogo->packId, -1); // the store's root
    ASSERT_NE (package.preview, nullptr);
    EXPECT_EQ (package.preview->name, "preview.wav");
    EXPECT_EQ (package.preview->packId, 12);
}

TEST (Package, MissingKeysGiveDefaultsAndBothOwnSamples)
{
    const struct
    {
        const char* element;
        // A JSON null in place of the whole object has to act like "{}", and a null value like a
        // missing key.
        int id;
    } cases[] = { { "{}", 0 }, { "null", 0 }, { R"({"id": 4, "sonicLogo": null})", 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        const Package package (json::parse (c.element));

        EXPECT_EQ (package.id, c.id);
        EXPECT_EQ (package.tempo, 0);
        EXPECT_FALSE (package.state);
        // Both samples exist even without their keys, just with empty names, so code may
        // dereference them after a read.
        ASSERT_NE (package.sonicLogo, nullptr);
        ASSERT_NE (package.preview, nullptr);
        EXPECT_EQ (package.sonicLogo->name, "");
        EXPECT_EQ (package.preview->name, "");
        EXPECT_EQ (package.sonicLogo->packId, -1);
        EXPECT_EQ (package.preview->packId, c.id);
    }
}

TEST (Package, WrongTypesRaise)
{
    // Each text is well-formed JSON, so the parse succeeds and the type_error has to come from the
    // constructor's conversions; broken syntax would raise parse_error instead.
    for (const auto* text : { R"({"tempo": "120"})", R"({"state": 1})", R"({"sonicLogo": 3})", R"({"tags": ["a"]})" })
    {
        SCOPED_TRACE (text);
        EXPECT_THROW (Package (json::parse (text)), json::type_error);
    }
}

TEST (Package, KeysKeepTheSignOfTheId)
{
    const struct
    {
        int id;
        const char* packageKey;
        const char* fxKey;
    } cases[] = { { 0, "0", "FX_0" }, { 7, "7", "FX_7" }, { -5, "-5", "FX_-5" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        Package package;
        package.id = c.id;
        FXPack pack;
        pack.id = c.id;
        EXPECT_EQ (package.getKey(), c.packageKey);
        EXPECT_EQ (pack.getKey(), c.fxKey);
    }
}

TEST (Package, MovingTakesOverTheOwnedSamplesAndFreesTheTargetOnes)
{
    std::vector<Package> packages;
    packages.emplace_back (json::parse (R"({"id": 1, "sonicLogo": "a.wav", "preview": "pa.wav"})"));
    packages.emplace_back (json::parse (R"({"id": 2, "sonicLogo": "b.wav", "preview": "pb.wav", "tempo": 120})"));
    // Lives on the stack, so a package that deleted its linked samples would break here.
    Sample linked ("loop.wav");
    packages[1].samples.push_back (&linked);

    // The address, taken before the erase, tells a handover of the same object from a copy with
    // equal contents.
    const auto* logoOfSecond = packages[1].sonicLogo.get();

    // Erasing the first package moves the second down by move assignment; the
    // first one's own samples must be freed (the leak checker sees them).
    packages.erase (packages.begin());

    ASSERT_EQ (packages.size(), 1u);
    EXPECT_EQ (packages[0].id, 2);
    EXPECT_EQ (packages[0].tempo, 120);
    EXPECT_EQ (packages[0].sonicLogo.get(), logoOfSecond);
    EXPECT_EQ (packages[0].preview->name, "pb.wav");
    EXPECT_EQ (packages[0].samples, (std::vector<Sample*> { &linked }));

    Package moved (std::move (packages[0]));
    EXPECT_EQ (moved.sonicLogo.get(), logoOfSecond);
    EXPECT_EQ (packages[0].sonicLogo, nullptr);
    // A plain member-wise move would leave the int at 2, so moving has to reset the source's id
    // explicitly.
    EXPECT_EQ (packages[0].id, 0);
    EXPECT_TRUE (packages[0].samples.empty());
}
