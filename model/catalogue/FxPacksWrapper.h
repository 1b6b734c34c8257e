#pragma once

#include "model/catalogue/FXPack.h"
#include "model/catalogue/JsonWrapper.h"

#include <vector>

/** The catalogue's effect packs, held by value in text order. */
class FxPacksWrapper final : public JsonWrapper
{
public:
    /** @throws nlohmann::json::parse_error, nlohmann::json::type_error */
    FxPacksWrapper (std::string text, AlertBase* alertTarget);

    /** Parses the text and changes nothing: effect packs carry no download
        address of their own.
        @throws nlohmann::json::parse_error */
    void updateFromJson (std::string text) override;

    /** The effect packs; the caller may change the list in place. */
    std::vector<FXPack>& getFxPacks() noexcept   { return fxPacks; }

    std::vector<FXPack> fxPacks;
};
