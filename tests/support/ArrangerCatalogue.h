#pragma once

#include "model/catalogue/AudioDataWrapper.h"
#include "model/catalogue/Package.h"
#include "model/catalogue/PackagesWrapper.h"
#include "model/catalogue/AlertBase.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/**
    The packages of a generated test catalogue folder (see
    tools/catalogue/TestCatalogue.h), ready to arrange: read through the
    catalogue documents, linked to their samples, with every sample's local
    file, length and sample rate taken from its file as the asset validation
    records them. Used by the arranger's tests and benchmarks; no test
    framework needed.
*/
struct ArrangerCatalogue
{
    /** Reads the catalogue in folder; samples whose file does not open keep
        length and rate 0. */
    explicit ArrangerCatalogue (const juce::File& folder);

    std::vector<Package>& packages()   { return packageDocument->getPackages(); }

    AlertBase alert;
    std::unique_ptr<PackagesWrapper> packageDocument;
    std::unique_ptr<AudioDataWrapper> sampleDocument;
};
