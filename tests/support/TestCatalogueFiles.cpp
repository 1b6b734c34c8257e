/*
 * Writes the test catalogue to disk once per process and splits its JSON files into the separate
 * texts that tests pass on. Both read functions take the folder as an argument, parse one whole
 * file and dump the wanted arrays again as compact JSON.
 */
#include "TestCatalogueFiles.h"

#include "catalogue/TestCatalogue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

juce::File generatedTestCatalogue()
{
    // Written once per process, into the process's own folder (TestMain.cpp):
    // each test's temporary folder goes when the test ends.
    static const juce::File folder = []
    {
        const auto* processFolder = std::getenv ("VELMORA_TEST_PROCESS_FOLDER");
        const auto parent = processFolder != nullptr ? juce::File (juce::String::fromUTF8 (processFolder))
                                                     : juce::File::getSpecialLocation (juce::File::tempDirectory);
        const auto target = parent.getChildFile ("test-catalogue");
        const auto result = writeTestCatalogue (target);
        // Runs only on the first call: a failed write is reported in that test, while later calls
        // return the same folder without a new failure.
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return target;
    }();

    return folder;
}

namespace
{
nlohmann::json readJson (const juce::File& file)
{
    // A missing file loads as empty text, on which parse throws.
    return nlohmann::json::parse (file.loadFileAsString().toStdString());
}

// An absent member or one that is no array gives an empty string; an empty array gives "[]".
std::string arrayText (const nlohmann::json& answer, const char* member)
{
    const auto found = answer.find (member);
    return found != answer.end() && found->is_array() ? found->dump() : std::string();
}
} // namespace

CatalogueTexts readCatalogueTexts (const juce::File& catalogueFolder)
{
    const auto answer = readJson (catalogueFolder.getChildFile ("catalogue.json"));
    // The order must follow the struct's fields: all are strings, so a swap would still compile.
    return { arrayText (answer, "packages"), arrayText (answer, "samples"), arrayText (answer, "tagCollections"),
             arrayText (answer, "fxPacks"), arrayText (answer, "fxSamples") };
}

DownloadTexts readDownloadTexts (const juce::File& catalogueFolder, std::string baseUrl)
{
    // Only the folder's default URL gets a slash added; a given one is used as it stands.
    if (baseUrl.empty())
        baseUrl = juce::URL (catalogueFolder).toString (false).toStdString() + "/";

    const auto answer = nlohmann::json::parse (replaceCatalogueBaseUrl (catalogueFolder.getChildFile ("assets.json").loadFileAsString().toStdString(), baseUrl));
    return { arrayText (answer, "packages"), arrayText (answer, "samples"), arrayText (answer, "fxSamples") };
}
