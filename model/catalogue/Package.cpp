/*
 * Builds packages from catalogue elements, moves them between owners, and prepares what is
 * displayed: the sorted tags and the cover. Both constructors that do not move create the sonic
 * logo and preview, so other code can dereference them until the package is moved from. A
 * package's id ties it to its preview, its store folder and its cover path.
 */
#include "Package.h"

#include "model/catalogue/CatalogueJson.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

Package::Package()
    : sonicLogo (std::make_unique<Sample>()), preview (std::make_unique<Sample>())
{
    preview->packId = id;
}

Package::Package (nlohmann::json element)
{
    name = getJsonString (element, "name");
    id = getJsonInt (element, "id");
    tempo = getJsonInt (element, "tempo");
    brand = getJsonString (element, "brand");
    introParts = splitString (getJsonString (element, "introParts"), ';');
    climaxParts = splitString (getJsonString (element, "climaxParts"), ';');
    sonicLogo = std::make_unique<Sample> (getJsonString (element, "sonicLogo"));
    preview = std::make_unique<Sample> (getJsonString (element, "preview"));
    // Needs id, so it has to follow the line that reads it; the sonic logo keeps the packId a new
    // sample starts with.
    preview->packId = id;
    imageName = getJsonString (element, "imageName");
    isrc = getJsonString (element, "isrc");
    state = getJsonBool (element, "state");
    tags = splitString (getJsonString (element, "tags"), ';');
}

// The members start with their defaults, then takeOver fills them exactly as move assignment does.
Package::Package (Package&& other) noexcept
    : AssetPackBase()
{
    takeOver (other);
}

Package& Package::operator= (Package&& other) noexcept
{
    // Without this test a self-move would run takeOver on one object, whose closing clear calls
    // would wipe its own texts and lists.
    if (this != &other)
        takeOver (other);

    return *this;
}

// A member added to Package has to be added here as well, or moves would lose it, for instance
// when the package list grows. The other package is left with null sonicLogo and preview pointers.
void Package::takeOver (Package& other) noexcept
{
    // Assigning the owning pointers frees this package's own sonic logo and
    // preview before taking over the other's.
    id = std::exchange (other.id, 0);
    name = std::move (other.name);
    brand = std::move (other.brand);
    tempo = std::exchange (other.tempo, 0);
    sonicLogo = std::move (other.sonicLogo);
    preview = std::move (other.preview);
    introParts = std::move (other.introParts);
    climaxParts = std::move (other.climaxParts);
    tags = std::move (other.tags);
    imageUrl = std::move (other.imageUrl);
    imageName = std::move (other.imageName);
    isrc = std::move (other.isrc);
    samples = std::move (other.samples);
    instrumentSet = std::move (other.instrumentSet);
    tagSet = std::move (other.tagSet);
    image = std::move (other.image);
    sortedTags = std::move (other.sortedTags);
    state = std::exchange (other.state, false);

    // Moved-from strings and containers hold unspecified contents, so they are cleared to make the
    // emptied package predictable.
    other.name.clear();
    other.brand.clear();
    other.introParts.clear();
    other.climaxParts.clear();
    other.tags.clear();
    other.imageUrl.clear();
    other.imageName.clear();
    other.isrc.clear();
    other.samples.clear();
    other.instrumentSet.clear();
    other.tagSet.clear();
    other.image = {};
    other.sortedTags.clear();
}

juce::String Package::getKey() const
{
    return juce::String (id);
}

void Package::updateSortedTags (const std::map<std::string, TagCollection>* collections)
{
    sortedTags.clear();

    if (collections == nullptr || tags.empty())
        return;

    std::unordered_map<std::string, const TagCollection*> order;

    for (const auto& [collectionName, collection] : *collections)
        for (const auto& tag : collection.tags)
            order.emplace (tag, &collection);

    for (const auto& tag : tags)
    {
        const auto found = order.find (tag);
        sortedTags.emplace_back (found != order.end() ? found->second : nullptr, tag);
    }

    const auto key = [] (const std::pair<const TagCollection*, std::string>& entry)
    {
        // INT_MAX puts unlisted tags last. For tags x, rock, calm, with rock in collection id 2
        // and calm in id 1, the keys are INT_MAX, 2, 1 and the order becomes calm, rock, x.
        return entry.first != nullptr ? entry.first->id : INT_MAX;
    };

    // Stability keeps tags of the same collection in the order of the catalogue text.
    std::stable_sort (sortedTags.begin(), sortedTags.end(),
                      [&key] (const auto& a, const auto& b) { return key (a) < key (b); });
}

void Package::loadImage (const std::string& assetsFolder)
{
    // A name that could leave the package's folder is never opened.
    if (imageName.empty() || ! isSafeAssetFileName (imageName))
        return;

    // The folder is the same text getKey gives.
    const auto file = juce::File (juce::String::fromUTF8 (assetsFolder.c_str()))
                          .getChildFile (juce::String (id))
                          .getChildFile (juce::String::fromUTF8 (imageName.c_str()));

    if (file.existsAsFile())
        image = juce::ImageFileFormat::loadFrom (file);
}
