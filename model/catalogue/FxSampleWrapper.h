#pragma once

#include "model/catalogue/FXPack.h"
#include "model/catalogue/JsonWrapper.h"
#include "model/catalogue/Sample.h"

#include <vector>

/**
    The catalogue's effect samples, in text order. An element gives "name",
    "id", "fxPack" (the packId), "gain" (dB, as an integer) and "riserPoint";
    everything else keeps the values of a sample made from an empty name, and
    no type name is looked up. The samples are kept for the whole run.

    A sample whose file name could leave its pack's folder is refused with a
    JsonError alert and left out.
*/
class FxSampleWrapper final : public JsonWrapper
{
public:
    /** @throws nlohmann::json::parse_error, nlohmann::json::type_error,
                std::invalid_argument, std::out_of_range */
    FxSampleWrapper (std::string text, AlertBase* alertTarget);

    /** Merges {"id", "sampleUrl"} elements into the first effect sample with
        that id; an empty or missing URL changes nothing.
        @throws as AudioDataWrapper::updateFromJson */
    void updateFromJson (std::string text) override;

    /** Appends to the pack's samples, in document order, every effect sample
        whose packId is the pack's id. */
    void linkSamplesToFxPack (FXPack& pack) const;

    std::vector<Sample*> samples;
};
