/*
 * Checks how a Package is filled from a JSON element, what it owns, and how its key, sorted tags
 * and cover image are derived. A package owns its sonicLogo and preview, which exist after reading
 * even when their keys are missing, while samples holds plain pointers to objects owned elsewhere.
 * sortedTags points into the collections map given to updateSortedTags, so that map must outlive
 * the entries. Sorting and image loading are separate calls made after reading: the first uses the
 * tags, the second the id and imageName.
 */
#include "model/catalogue/FXPack.h"
#include "model/catalogue/Package.h"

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
    // The lists arrive as one text split at semicolons with empty pieces dropped, so ";chorus;"
    // gives a single entry.
    EXPECT_EQ (package.climaxParts, (std::vector<std::string> { "chorus" }));
    EXPECT_EQ (package.imageName, "cover.png");
    EXPECT_EQ (package.isrc, "XX-000");
    EXPECT_TRUE (package.state);
    EXPECT_EQ (package.tags, (std::vector<std::string> { "Pop", "Calm", "Acoustic" }));
    // Both keys are present in the element but not read: imageUrl is filled by a later merge, and
    // samples holds pointers that JSON could not supply.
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
        // A null element reads like an empty object and a null value like a missing key, so
        // neither of them raises.
        int id;
    } cases[] = { { "{}", 0 }, { "null", 0 }, { R"({"id": 4, "sonicLogo": null})", 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        const Package package (json::parse (c.element));

        EXPECT_EQ (package.id, c.id);
        EXPECT_EQ (package.tempo, 0);
        EXPECT_FALSE (package.state);
        ASSERT_NE (package.sonicLogo, nullptr);
        ASSERT_NE (package.preview, nullptr);
        EXPECT_EQ (package.sonicLogo->name, "");
        EXPECT_EQ (package.preview->name, "");
        EXPECT_EQ (package.sonicLogo->packId, -1);
        // The preview follows the package's own id, also when that is the default 0, while the
        // logo keeps -1.
        EXPECT_EQ (package.preview->packId, c.id);
    }
}

TEST (Package, WrongTypesRaise)
{
    // Nothing is converted: the text "120" is no tempo, the number 1 is no boolean, and tags must
    // be one text with semicolons, not an array.
    for (const auto* text : { R"({"tempo": "120"})", R"({"state": 1})", R"({"sonicLogo": 3})", R"({"tags": ["a"]})" })
    {
        SCOPED_TRACE (text);
        EXPECT_THROW (Package (json::parse (text)), json::type_error);
    }
}

TEST (Package, KeysKeepTheSignOfTheId)
{
    // The id is written in decimal with its sign. The "FX_" prefix keeps the keys of package 7 and
    // FX pack 7 apart.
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
    // Lives on the stack and is just pointed at by the package, so a package that freed its linked
    // samples would break here.
    Sample linked ("loop.wav");
    packages[1].samples.push_back (&linked);

    // The address is noted before the erase because the move must hand over the same Sample
    // object, not a copy; pointers taken earlier then stay valid.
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
    // A package moved from has id 0 and a null sonicLogo, unlike one read from an element without
    // that key, so its logo must not be dereferenced.
    EXPECT_EQ (packages[0].sonicLogo, nullptr);
    EXPECT_EQ (packages[0].id, 0);
    EXPECT_TRUE (packages[0].samples.empty());
}

TEST (Package, SortedTagsFollowTheirCollectionsIdsWithUnlistedTagsLast)
{
    std::map<std::string, TagCollection> collections;
    collections["Mood"] = { 2, "Mood", { "calm", "dark" }, {} };
    collections["Genre"] = { 7, "Genre", { "pop", "dark" }, {} };  // "dark" in both: Genre's name sorts first
    collections["Use"] = { 1, "Use", { "travel" }, {} };

    // Worked through for "zeta", "pop", "alpha", "travel": pop has id 7 and travel 1, the other
    // two have no collection, so travel and pop come first and zeta and alpha keep their order.
    // With "pop", "dark", "calm" the ids are 7, 7 and 2; pop stays before dark, which needs a
    // stable sort.
    const struct
    {
        const char* name;
        std::vector<std::string> tags;
        bool withCollections;
        std::vector<std::string> expected; // tag:id, or the tag alone when no collection lists it
    } cases[] = {
        { "by id", { "pop", "calm", "travel" }, true, { "travel:1", "calm:2", "pop:7" } },
        { "a tag in two collections", { "dark", "calm" }, true, { "calm:2", "dark:7" } },
        { "unlisted tags last, in their order", { "zeta", "pop", "alpha", "travel" }, true, { "travel:1", "pop:7", "zeta", "alpha" } },
        { "equal ids keep their order", { "pop", "dark", "calm" }, true, { "calm:2", "pop:7", "dark:7" } },
        { "no tags", {}, true, {} },
        { "no collections", { "pop" }, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The planted "left over" entry shows that the call clears the list first. With null
        // collections the result is empty although the package has tags.
        Package package;
        package.tags = c.tags;
        package.sortedTags.emplace_back (nullptr, "left over");
        package.updateSortedTags (c.withCollections ? &collections : nullptr);

        std::vector<std::string> seen;
        // A null collection marks an unlisted tag, so it must be tested before the id is read.
        for (const auto& [collection, tag] : package.sortedTags)
            seen.push_back (tag + (collection != nullptr ? ":" + std::to_string (collection->id) : ""));

        EXPECT_EQ (seen, c.expected);
    }

    // The entries point at the collections' own records, so a colour given
    // later shows through them.
    Package package;
    package.tags = { "travel", "loose" };
    package.updateSortedTags (&collections);
    ASSERT_EQ (package.sortedTags.size(), 2u);
    // The address comparison is sound because std::map keeps its elements in place when others are
    // inserted.
    EXPECT_EQ (package.sortedTags[0].first, &collections["Use"]);
    EXPECT_EQ (package.sortedTags[1].first, nullptr);
    collections["Use"].colour = juce::Colour (0xffd66f24);
    EXPECT_EQ (package.sortedTags[0].first->colour, juce::Colour (0xffd66f24));
}

TEST (Package, LoadsItsCoverFromItsOwnFolderOnly)
{
    const auto store = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("store");
    // Pictures lie in a folder named after the package id, here 4. createDirectory also succeeds
    // when the folder already exists.
    ASSERT_TRUE (store.getChildFile ("4").createDirectory());

    juce::Image picture (juce::Image::RGB, 6, 4, true);
    juce::PNGImageFormat png;
    {
        // The inner block closes the stream before the file is copied below; the stream buffers
        // its writes, so an earlier copy could be incomplete.
        juce::FileOutputStream out (store.getChildFile ("4/cover.png"));
        ASSERT_TRUE (png.writeImageToStream (picture, out));
    }
    // A readable picture just outside the package's folder: "../outside.png" is then refused for
    // its path, not because the file is missing or broken.
    ASSERT_TRUE (store.getChildFile ("4/cover.png").copyFileTo (store.getChildFile ("outside.png")));
    ASSERT_TRUE (store.getChildFile ("4/broken.png").replaceWithText ("not a picture"));

    const struct
    {
        const char* imageName;
        bool loaded;
    } cases[] = {
        { "cover.png", true },
        { "missing.png", false },
        { "broken.png", false },
        { "../outside.png", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.imageName);
        Package package;
        package.id = 4;
        package.imageName = c.imageName;
        package.loadImage (store.getFullPathName().toStdString());

        // A cover that cannot be loaded raises nothing; the image simply stays invalid.
        EXPECT_EQ (package.image.isValid(), c.loaded);

        if (c.loaded)
        {
            EXPECT_EQ (package.image.getWidth(), 6);
            EXPECT_EQ (package.image.getHeight(), 4);
        }
    }
}
