/*
 * Holds the steps the catalogue documents share: parsing at construction, reporting refusals,
 * storing accepted samples and merging addresses by id.
 */
#include "JsonWrapper.h"

#include "model/catalogue/CatalogueJson.h"
#include "model/catalogue/Sample.h"
#include "model/catalogue/AlertBase.h"

// The base is built before a derived constructor's body runs, so json is ready to iterate there.
JsonWrapper::JsonWrapper (std::string text, AlertBase* alertTarget)
    : json (parseJsonText (text)), alert (alertTarget)
{
}

void JsonWrapper::updateFromJson (std::string)
{
}

void reportRefusedRecord (AlertBase* target, const std::string& message)
{
    if (target != nullptr)
        target->showAlert (AlertType::JsonError, message);
}

void keepSampleIfSafe (std::vector<Sample*>& samples, std::unique_ptr<Sample> sample, AlertBase* alert)
{
    if (! isSafeAssetFileName (sample->name))
    {
        reportRefusedRecord (alert, "File : " + sample->name + " / unsafe file name");
        // Returning destroys the unique_ptr and with it the refused sample.
        return;
    }

    samples.push_back (keepCatalogueSample (std::move (sample)));
}

void mergeSampleUrls (const std::vector<Sample*>& samples, const std::string& text, UrlMerge which)
{
    // Parsing the whole text first means a syntax error leaves the samples untouched.
    const auto info = parseJsonText (text);

    for (const auto& element : info)
    {
        const auto id = getJsonInt (element, "id");

        for (auto* sample : samples)
        {
            if (sample->id != id)
                continue;

            // Read afresh for each matching sample, because the move below empties url and
            // everyMatch may need it again.
            auto url = getJsonString (element, "sampleUrl");

            if (! url.empty())
                sample->sampleUrl = std::move (url);

            if (which == UrlMerge::firstMatch)
                break;
        }
    }
}
