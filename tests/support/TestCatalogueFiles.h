#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** The generated test catalogue (tools/catalogue/TestCatalogue.h), written on
    the first call into a folder of the test's sandbox and reused for the
    rest of the test process. Fails the test when it cannot be written. */
juce::File generatedTestCatalogue();

/** The five catalogue texts as the service client hands them to the
    documents: the compact JSON of each array of catalogue.json. */
struct CatalogueTexts
{
    std::string packages, samples, tagCollections, fxPacks, fxSamples;
};

CatalogueTexts readCatalogueTexts (const juce::File& catalogueFolder);

/** The three download-address texts of assets.json, with the base URL put in
    place of the placeholder (a "file://" URL of the folder when empty). */
struct DownloadTexts
{
    std::string packages, samples, fxSamples;
};

DownloadTexts readDownloadTexts (const juce::File& catalogueFolder, std::string baseUrl = {});
