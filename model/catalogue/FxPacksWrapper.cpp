/*
 * Builds one effect pack per visited element; a later merge text is parsed just so that malformed
 * text throws.
 */
#include "FxPacksWrapper.h"

#include "model/catalogue/CatalogueJson.h"

FxPacksWrapper::FxPacksWrapper (std::string text, AlertBase* alertTarget)
    : JsonWrapper (std::move (text), alertTarget)
{
    for (const auto& element : json)
        fxPacks.emplace_back (element);
}

void FxPacksWrapper::updateFromJson (std::string text)
{
    parseJsonText (text);
}
