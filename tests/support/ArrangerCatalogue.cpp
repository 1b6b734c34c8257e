/*
 * Builds packages from the JSON texts in a folder and gives their samples the length and rate of
 * the audio files. The constructor makes both documents from catalogue.json, updates them from
 * assets.json, then links samples package by package. File lengths come last, because
 * readLengthFromFile finds each file through the sample's sampleUrl.
 */
#include "ArrangerCatalogue.h"

#include "catalogue/TestCatalogue.h"
#include "platform/audio/AudioFormats.h"

#include <nlohmann/json.hpp>

#include <string>

namespace
{
nlohmann::json readJson (const juce::File& file, const std::string& baseUrl = {})
{
    auto text = file.loadFileAsString().toStdString();

    if (! baseUrl.empty())
        text = replaceCatalogueBaseUrl (std::move (text), baseUrl);

    return nlohmann::json::parse (text);
}

std::string arrayText (const nlohmann::json& answer, const char* member)
{
    // A missing member, or one that is not an array, becomes "[]", so the documents are handed the
    // text of a JSON array either way.
    const auto found = answer.find (member);
    return found != answer.end() && found->is_array() ? found->dump() : std::string ("[]");
}

void readLengthFromFile (Sample& sample)
{
    const auto file = juce::URL (juce::String (sample.sampleUrl)).getLocalFile();
    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));

    if (reader == nullptr)
        return;

    sample.localPath = file.getFullPathName().toStdString();
    sample.lengthInSamples = reader->lengthInSamples;
    sample.sampleRate = reader->sampleRate;
}
} // namespace

ArrangerCatalogue::ArrangerCatalogue (const juce::File& folder)
{
    const auto catalogue = readJson (folder.getChildFile ("catalogue.json"));
    packageDocument = std::make_unique<PackagesWrapper> (arrayText (catalogue, "packages"), &alert);
    sampleDocument = std::make_unique<AudioDataWrapper> (arrayText (catalogue, "samples"), &alert);

    // The folder's own URL plus a slash serves as the base, so that the addresses can later be
    // resolved with getLocalFile.
    const auto addresses = readJson (folder.getChildFile ("assets.json"),
                                     juce::URL (folder).toString (false).toStdString() + "/");
    packageDocument->updateFromJson (arrayText (addresses, "packages"));
    sampleDocument->updateFromJson (arrayText (addresses, "samples"));

    for (auto& package : packages())
    {
        sampleDocument->linkSamplesToPackage (package);

        for (auto* sample : package.samples)
            readLengthFromFile (*sample);

        readLengthFromFile (*package.sonicLogo);
    }
}
