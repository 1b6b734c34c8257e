#pragma once

#include "model/catalogue/AssetBase.h"
#include "model/catalogue/Sample.h"

#include <string>
#include <vector>

/**
    One effect pack of the catalogue. A value that can be moved but not
    copied; its document holds it by value. It owns none of its samples.
*/
class FXPack final : public AssetPackBase
{
public:
    FXPack() = default;

    /** Reads one element of the catalogue's effect-packs array. Missing or
        null keys give their defaults.
        @throws nlohmann::json::type_error for a value of the wrong JSON type */
    explicit FXPack (nlohmann::json element);

    FXPack (FXPack&&) noexcept = default;
    FXPack& operator= (FXPack&&) noexcept = default;
    ~FXPack() override = default;

    /** "FX_" followed by the id: the pack's store folder. */
    juce::String getKey() const override;

    std::string name;
    int id = 0;
    int tempo = 0;                  ///< beats per minute
    bool state = false;             ///< enabled
    std::vector<Sample*> samples;   ///< not owned; filled by the asset manager

private:
    JUCE_DECLARE_NON_COPYABLE (FXPack)
};
