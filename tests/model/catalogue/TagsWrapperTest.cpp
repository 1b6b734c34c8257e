/*
 * Checks that TagsWrapper files its collections by name in a sorted map and splits their tags at
 * semicolons.
 */
#include "model/catalogue/TagsWrapper.h"

#include <gtest/gtest.h>

TEST (TagsWrapper, KeysCollectionsByNameAndTheLaterOneWins)
{
    TagsWrapper document (R"([
        {"id": 3, "name": "Mood", "tags": "Calm;Dark"},
        {"id": 1, "name": "Genre", "tags": ";Pop;; Rock;"},
        {"id": 9, "tags": "Loose"},
        {"id": 4, "name": "Mood", "tags": "Happy"}
    ])", nullptr);

    auto& collections = document.getCollections();
    std::vector<std::string> names;

    for (const auto& entry : collections)
        names.push_back (entry.first);

    // The element without a name is filed under empty text, which sorts first. "Mood" appears
    // once: id 4 replaces id 3 as a whole, and the tags are not merged.
    EXPECT_EQ (names, (std::vector<std::string> { "", "Genre", "Mood" }));

    EXPECT_EQ (collections.at ("Mood").id, 4);
    EXPECT_EQ (collections.at ("Mood").tags, (std::vector<std::string> { "Happy" }));
    EXPECT_EQ (collections.at ("Genre").tags, (std::vector<std::string> { "Pop", " Rock" }));
    EXPECT_EQ (collections.at ("").id, 9);
    EXPECT_EQ (collections.at ("Genre").colour.getARGB(), 0u);
}
