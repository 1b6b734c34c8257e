/*
 * Fills an effect pack from its catalogue element and derives its store folder, FX_12 for id 12.
 */
#include "FXPack.h"

#include "model/catalogue/CatalogueJson.h"

FXPack::FXPack (nlohmann::json element)
{
    name = getJsonString (element, "name");
    id = getJsonInt (element, "id");
    tempo = getJsonInt (element, "tempo");
    state = getJsonBool (element, "state");
}

juce::String FXPack::getKey() const
{
    return "FX_" + juce::String (id);
}
