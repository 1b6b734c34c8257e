#pragma once

#include "model/catalogue/AssetBase.h"
#include "model/catalogue/Sample.h"
#include "model/catalogue/TagCollection.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

/**
    One downloadable music package: tempo, part-name lists, its sonic-logo and
    preview samples, tags, cover and the catalogue samples it is made of.

    A value that can be moved but not copied; its package document holds it by
    value. It owns its sonicLogo and preview samples and nothing in samples.
    A moved-from package holds no samples and id 0.

    Read on the asset manager's worker thread; afterwards used on the message
    thread. No lock.
*/
class Package final : public AssetPackBase
{
public:
    /** An empty package: id 0, tempo 0, sonic logo and preview with empty
        names. */
    Package();

    /** Reads one element of the catalogue's packages array. Missing or null
        keys give their defaults.
        @throws nlohmann::json::type_error for a value of the wrong JSON type */
    explicit Package (nlohmann::json element);

    Package (Package&& other) noexcept;
    Package& operator= (Package&& other) noexcept;
    ~Package() override = default;

    /** The id as decimal text ("-5" for -5): the package's store folder. */
    juce::String getKey() const override;

    /** Rebuilds sortedTags from tags: each tag with the first collection (in
        the map's name order) that lists it, or null when none does, then
        stably sorted by that collection's id with the unlisted tags last. With
        no collections or no tags, sortedTags is emptied. The pointers refer
        to the map's records, so the map must outlive this list. */
    void updateSortedTags (const std::map<std::string, TagCollection>* collections);

    /** Decodes the cover assetsFolder/<id>/<imageName> into image when that
        file exists; otherwise image stays as it was. Any thread (software
        image). */
    void loadImage (const std::string& assetsFolder);

    int id = 0;
    std::string name;
    std::string brand;
    int tempo = 0;                          ///< beats per minute
    std::unique_ptr<Sample> sonicLogo;      ///< owned; packId -1 (store root)
    std::unique_ptr<Sample> preview;        ///< owned; packId = id
    std::vector<std::string> introParts;    ///< part names for intro sections
    std::vector<std::string> climaxParts;   ///< part names for climax sections
    std::vector<std::string> tags;          ///< in text order
    std::string imageUrl;                   ///< cover download address; empty until merged
    std::string imageName;                  ///< cover file name
    std::string isrc;
    std::vector<Sample*> samples;           ///< not owned; filled by linking
    std::unordered_set<std::string> instrumentSet;   ///< filled by linking
    std::unordered_set<std::string> tagSet;          ///< filled once the files are valid
    juce::Image image;                      ///< the cover, once loaded

    /** Tags in display order: {the collection listing the tag (its colour
        fills the tag's chip), or null; the tag}. */
    std::vector<std::pair<const TagCollection*, std::string>> sortedTags;

    bool state = false;                     ///< enabled

private:
    void takeOver (Package& other) noexcept;

    JUCE_DECLARE_NON_COPYABLE (Package)
};
