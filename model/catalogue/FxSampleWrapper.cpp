/*
 * Reads effect samples field by field, passes each through keepSampleIfSafe, and later merges
 * download addresses into them and links them to packs by packId.
 */
#include "FxSampleWrapper.h"

#include "model/catalogue/CatalogueJson.h"

FxSampleWrapper::FxSampleWrapper (std::string text, AlertBase* alertTarget)
    : JsonWrapper (std::move (text), alertTarget)
{
    for (const auto& element : json)
    {
        auto sample = std::make_unique<Sample>();
        sample->name = getJsonString (element, "name");
        sample->id = getJsonInt (element, "id");
        sample->packId = getJsonInt (element, "fxPack");
        sample->gain = static_cast<float> (getJsonInt (element, "gain"));
        sample->riserPoint = parseScoreTime (getJsonString (element, "riserPoint"));

        keepSampleIfSafe (samples, std::move (sample), alert);
    }
}

void FxSampleWrapper::updateFromJson (std::string text)
{
    // Stops at the first sample with the id, so a later one sharing it keeps its old address.
    mergeSampleUrls (samples, text, UrlMerge::firstMatch);
}

void FxSampleWrapper::linkSamplesToFxPack (FXPack& pack) const
{
    for (auto* sample : samples)
        if (sample->packId == pack.id)
            pack.samples.push_back (sample);
}
