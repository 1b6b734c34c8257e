#pragma once

#include "model/catalogue/JsonWrapper.h"
#include "model/catalogue/TagCollection.h"

#include <map>
#include <string>

/** The tag catalogue: one TagCollection per element, keyed by its name (in
    byte order). A later element with a name already present replaces the
    earlier one whole; a collection without a name is kept under "". */
class TagsWrapper final : public JsonWrapper
{
public:
    /** @throws nlohmann::json::parse_error, nlohmann::json::type_error */
    TagsWrapper (std::string text, AlertBase* alertTarget);

    /** The collections; the caller may change them in place. */
    std::map<std::string, TagCollection>& getCollections() noexcept   { return collections; }

    std::map<std::string, TagCollection> collections;
};
