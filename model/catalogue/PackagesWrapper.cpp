/*
 * Reads the packages, leaving out those that later code could not use, and merges download
 * addresses into the ones kept. Each element becomes a Package first and is judged afterwards, so
 * the checks see the converted values, such as a missing tempo as 0. A refusal skips one record,
 * whereas a value of the wrong JSON type throws and ends the whole construction.
 */
#include "PackagesWrapper.h"

#include "model/catalogue/CatalogueJson.h"

#include <algorithm>
#include <unordered_set>

namespace
{
/** The message of a refusal, or the empty text for a usable package. */
std::string refusalOf (const Package& package)
{
    const auto prefix = "Package : " + std::to_string (package.id);

    // Both sample pointers are set by the constructor that reads an element, so they can be
    // dereferenced here.
    const std::string* names[] = { &package.sonicLogo->name, &package.preview->name, &package.imageName };

    // The names come before the tempo and the first problem found is returned, so a record raises
    // one alert even with several faults.
    for (const auto* name : names)
        if (! isSafeAssetFileName (*name))
            return prefix + " / unsafe file name : " + *name;

    if (package.tempo <= 0)
        return prefix + " / tempo : " + std::to_string (package.tempo);

    return {};
}
} // namespace

PackagesWrapper::PackagesWrapper (std::string text, AlertBase* alertTarget)
    : JsonWrapper (std::move (text), alertTarget)
{
    std::unordered_set<int> ids;

    for (const auto& element : json)
    {
        Package package (element);
        auto refusal = refusalOf (package);

        // Downloads, the selection and saved projects find a package by its
        // id: a second record of one is left out, the first is kept.
        if (refusal.empty() && ids.count (package.id) != 0)
            refusal = "Package : " + std::to_string (package.id) + " / duplicate id";

        if (! refusal.empty())
        {
            reportRefusedRecord (alert, refusal);
            continue;
        }

        // Recorded after acceptance, so a refused record does not reserve its id: with id 7 at
        // tempo 0 and then id 7 at tempo 120, the second is kept.
        ids.insert (package.id);
        // Growth may move the packages, so pointers to elements should be taken once the list is
        // complete.
        packages.push_back (std::move (package));
    }
}

void PackagesWrapper::updateFromJson (std::string text)
{
    const auto info = parseJsonText (text);

    for (const auto& element : info)
    {
        const auto id = getJsonInt (element, "id");
        const auto found = std::find_if (packages.begin(), packages.end(),
                                         [id] (const Package& p) { return p.id == id; });

        // Addresses for an unknown or refused package are skipped without an alert.
        if (found == packages.end())
            continue;

        // All three texts are read before one is assigned, so a value of the wrong type throws
        // with this package unchanged.
        auto imageUrl = getJsonString (element, "imageUrl");
        auto sonicLogoUrl = getJsonString (element, "sonicLogoUrl");
        auto previewUrl = getJsonString (element, "previewUrl");

        if (! imageUrl.empty())
            found->imageUrl = std::move (imageUrl);

        if (! sonicLogoUrl.empty())
            found->sonicLogo->sampleUrl = std::move (sonicLogoUrl);

        if (! previewUrl.empty())
            found->preview->sampleUrl = std::move (previewUrl);
    }
}
