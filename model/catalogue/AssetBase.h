#pragma once

#include <juce_core/juce_core.h>

/** The root of the catalogue's packs. Holds no data. */
class AssetBase
{
public:
    AssetBase() = default;
    virtual ~AssetBase() = default;

protected:
    AssetBase (const AssetBase&) = default;
    AssetBase (AssetBase&&) noexcept = default;
    AssetBase& operator= (const AssetBase&) = default;
    AssetBase& operator= (AssetBase&&) noexcept = default;
};

/** A pack of samples (a Package or an FXPack). Holds no data. */
class AssetPackBase : public AssetBase
{
public:
    AssetPackBase() = default;

    /** The pack's key: the name of its folder in the asset store. */
    virtual juce::String getKey() const = 0;

protected:
    AssetPackBase (const AssetPackBase&) = default;
    AssetPackBase (AssetPackBase&&) noexcept = default;
    AssetPackBase& operator= (const AssetPackBase&) = default;
    AssetPackBase& operator= (AssetPackBase&&) noexcept = default;
};
