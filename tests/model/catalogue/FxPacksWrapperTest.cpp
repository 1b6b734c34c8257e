/*
 * Reads a list of effect packs, keeps their order and derives each key as FX_ plus the id.
 */
#include "model/catalogue/FxPacksWrapper.h"

#include <gtest/gtest.h>

TEST (FxPacksWrapper, ReadsPacksInOrderAndTakesNoDownloadInformation)
{
    FxPacksWrapper document (R"([{"id": 2, "name": "Hits", "tempo": 100, "state": true}, {"id": 1}])", nullptr);

    auto& packs = document.getFxPacks();
    ASSERT_EQ (packs.size(), 2u);
    EXPECT_EQ (packs[0].getKey(), "FX_2");
    EXPECT_EQ (packs[0].name, "Hits");
    EXPECT_EQ (packs[1].getKey(), "FX_1");

    // The update changes no pack, yet it still parses its text, so empty text throws.
    document.updateFromJson (R"([{"id": 2, "name": "Changed"}])");
    EXPECT_EQ (packs[0].name, "Hits");
    EXPECT_THROW (document.updateFromJson (""), nlohmann::json::parse_error);
}
