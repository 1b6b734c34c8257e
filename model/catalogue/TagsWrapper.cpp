/*
 * Turns the parsed tag document into collections looked up by name.
 */
#include "TagsWrapper.h"

#include "model/catalogue/CatalogueJson.h"

TagsWrapper::TagsWrapper (std::string text, AlertBase* alertTarget)
    : JsonWrapper (std::move (text), alertTarget)
{
    for (const auto& element : json)
    {
        TagCollection collection;
        collection.id = getJsonInt (element, "id");
        collection.name = getJsonString (element, "name");
        collection.tags = splitString (getJsonString (element, "tags"), ';');

        // A copy, so that moving the key into the map leaves the collection's own name intact.
        auto key = collection.name;
        collections[std::move (key)] = std::move (collection);
    }
}
