/*
 * Builds samples from the parsed JSON elements, merges later URL text into them and hands them to
 * packages by pointer.
 */
#include "AudioDataWrapper.h"

#include "model/catalogue/CatalogueJson.h"

#include <algorithm>

AudioDataWrapper::AudioDataWrapper (std::string text, AlertBase* alertTarget)
    : JsonWrapper (std::move (text), alertTarget)
{
    for (const auto& element : json)
        keepSampleIfSafe (samples, std::make_unique<Sample> (element, alert), alert);
}

void AudioDataWrapper::updateFromJson (std::string text)
{
    mergeSampleUrls (samples, text, UrlMerge::everyMatch);
}

// Call once per package: a second call appends the same samples again.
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

        // Tags "theme", "bass" and "bass2" add only "bass" to the set.
        for (const auto& tag : sample->instruments)
            if (tag != "theme" && ! holdsDigit (tag))
                package.instrumentSet.insert (tag);
    }
}
