/*
 * Takes the generated catalogue, gives previews that have a sample URL their local path, and
 * points the AssetManager at the catalogue's own package list. The manager holds plain pointers
 * into that list, so a change made through a returned package reference shows in the manager as
 * well.
 */
#include "support/CatalogueAssets.h"

#include "support/TestCatalogueFiles.h"

#include <gtest/gtest.h>

CatalogueAssets::CatalogueAssets()
    : catalogue (generatedTestCatalogue())
{
    auto& packages = catalogue.packages();

    for (auto& package : packages)
        if (package.preview != nullptr && ! package.preview->sampleUrl.empty())
            package.preview->localPath = juce::URL (juce::String (package.preview->sampleUrl)).getLocalFile().getFullPathName().toStdString();

    assets.packages = &packages;
    assets.selectedPackage = packages.empty() ? nullptr : &packages.front();
}

Package& CatalogueAssets::packageWithTempo (int bpm)
{
    auto& packages = catalogue.packages();

    for (auto& package : packages)
        if (package.tempo == bpm)
            return package;

    ADD_FAILURE() << "no package of the test catalogue has tempo " << bpm;
    // ADD_FAILURE only records the failure and carries on, so a reference must still be returned.
    return packages.front();
}

Package& CatalogueAssets::selectTempo (int bpm)
{
    auto& package = packageWithTempo (bpm);
    assets.selectedPackage = &package;
    return package;
}
