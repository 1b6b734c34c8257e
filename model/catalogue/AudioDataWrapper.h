#pragma once

#include "model/catalogue/JsonWrapper.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"

#include <vector>

/**
    The catalogue's samples: one Sample per element of the samples text, in
    text order. The samples are kept for the whole run (keepCatalogueSample);
    destroying the document frees only its list of pointers.

    A sample whose file name could leave its package's folder ('/', '\\',
    "..") is refused with a JsonError alert and left out.
*/
class AudioDataWrapper final : public JsonWrapper
{
public:
    /** @throws nlohmann::json::parse_error, nlohmann::json::type_error,
                std::invalid_argument, std::out_of_range (see Sample) */
    AudioDataWrapper (std::string text, AlertBase* alertTarget);

    /** Merges {"id", "sampleUrl"} elements: every sample with that id takes a
        non-empty URL; an empty or missing one changes nothing.
        @throws nlohmann::json::parse_error before any change, or
                nlohmann::json::type_error at a bad element (earlier
                elements stay merged) */
    void updateFromJson (std::string text) override;

    /** Appends to the package's samples, in document order, every sample
        whose packId is the package's id, and adds their instrument tags to
        its instrumentSet, except "theme" and any tag holding a digit. */
    void linkSamplesToPackage (Package& package) const;

    std::vector<Sample*> samples;
};
