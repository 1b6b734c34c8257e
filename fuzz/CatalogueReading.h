#pragma once

#include <string>

/**
    What the fuzz targets share: the catalogue texts read the way the asset
    manager reads them during a catalogue check and a download pass, and a
    check that ends the run at once when an expectation fails.
*/

/** The texts of one catalogue answer and one asset-address answer. */
struct CatalogueTexts
{
    std::string packages, samples, tagCollections, fxPacks, fxSamples;
    std::string packageUrls, sampleUrls, fxSampleUrls;
};

/** Builds the five documents, links their samples and tags and merges the
    addresses, catching only what the asset manager catches (the JSON
    library's errors, std::invalid_argument and std::out_of_range): anything
    else escapes and is a finding. Checks that what was kept is usable: safe
    file names, positive tempos, every linked sample of its own pack. */
void readCatalogueAsTheAssetManagerDoes (const CatalogueTexts& texts);

/** Aborts (a finding) when the condition is false. */
void check (bool condition);
