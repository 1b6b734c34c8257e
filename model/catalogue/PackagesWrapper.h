#pragma once

#include "model/catalogue/JsonWrapper.h"
#include "model/catalogue/Package.h"

#include <vector>

/**
    The catalogue's packages, held by value in text order.

    A package is refused with a JsonError alert, and left out, when its tempo
    is 0 or negative (every musical-time conversion divides by it) or when its
    sonic-logo, preview or cover file name could leave its store folder, and
    when an earlier package of the text has its id (the first is kept).
*/
class PackagesWrapper final : public JsonWrapper
{
public:
    /** @throws nlohmann::json::parse_error, nlohmann::json::type_error */
    PackagesWrapper (std::string text, AlertBase* alertTarget);

    /** Merges {"id", "imageUrl", "sonicLogoUrl", "previewUrl"} elements into
        the first package with that id: each non-empty URL becomes the cover's
        address or the sampleUrl of the sonic logo or preview.
        @throws as AudioDataWrapper::updateFromJson */
    void updateFromJson (std::string text) override;

    /** The packages; the caller may change the list in place. */
    std::vector<Package>& getPackages() noexcept   { return packages; }

    std::vector<Package> packages;
};
