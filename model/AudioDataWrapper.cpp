/*
 * Turns audio records into samples, links them to packages and later gives them download addresses
 * by id. Ownership goes to keepCatalogueSample, so the document itself holds only pointers.
 */
#include "AudioDataWrapper.h"

#include "CatalogueJson.h"

#include <algorithm>

AudioDataWrapper::AudioDataWrapper (std::string text, AlertBase* alertTarget)
    : JsonWrapper (std::move (text), alertTarget)
{
    for (const auto& element : json)
    {
        auto sample = std::make_unique<Sample> (element, alert);

        if (! isSafeAssetFileName (sample->name))
        {
            reportRefusedRecord (alert, "File : " + sample->name + " / unsafe file name");
            continue;
        }

        samples.push_back (keepCatalogueSample (std::move (sample)));
    }
}

void AudioDataWrapper::updateFromJson (std::string text)
{
    const auto info = parseJsonText (text);

    for (const auto& element : info)
    {
        const auto id = getJsonInt (element, "id");

        for (auto* sample : samples)
        {
            if (sample->id != id)
                continue;

            // Read again for each match, since the move empties url. Without a break, samples
            // sharing an id all get the address.
            auto url = getJsonString (element, "sampleUrl");

            if (! url.empty())
                sample->sampleUrl = std::move (url);
        }
    }
}

// Appends without clearing, so a second call for the same package would list its samples twice. A
// tag such as "pad2" stays out of instrumentSet because of its digit.
void AudioDataWrapper::linkSamplesToPackage (Package& package) const
{
    const auto holdsDigit = [] (const std::string& tag)
    {
        return std::any_of (tag.begin(), tag.end(), [] (char c) { return c >= '0' && c <= '9'; });
    };

    for (auto* sample : samples)
    {
        if (sample->packId != package.id)
            continue;

        package.samples.push_back (sample);

        for (const auto& tag : sample->instruments)
            if (tag != "theme" && ! holdsDigit (tag))
                package.instrumentSet.insert (tag);
    }
}
