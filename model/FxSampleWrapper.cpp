/*
 * Builds effect samples from their records, fills in addresses by id and hands the samples to the
 * effect packs whose id matches their fxPack number.
 */
#include "FxSampleWrapper.h"

#include "CatalogueJson.h"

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

        // Checked before the sample is kept, so a refused record never reaches samples or a pack.
        if (! isSafeAssetFileName (sample->name))
        {
            reportRefusedRecord (alert, "File : " + sample->name + " / unsafe file name");
            continue;
        }

        samples.push_back (keepCatalogueSample (std::move (sample)));
    }
}

void FxSampleWrapper::updateFromJson (std::string text)
{
    const auto info = parseJsonText (text);

    for (const auto& element : info)
    {
        const auto id = getJsonInt (element, "id");

        for (auto* sample : samples)
        {
            if (sample->id != id)
                continue;

            auto url = getJsonString (element, "sampleUrl");

            if (! url.empty())
                sample->sampleUrl = std::move (url);

            // Only the first sample with this id is considered, even when the address was empty
            // and changed nothing.
            break;
        }
    }
}

// Appends without clearing, so linking the same pack twice would duplicate its samples.
void FxSampleWrapper::linkSamplesToFxPack (FXPack& pack) const
{
    for (auto* sample : samples)
        if (sample->packId == pack.id)
            pack.samples.push_back (sample);
}
