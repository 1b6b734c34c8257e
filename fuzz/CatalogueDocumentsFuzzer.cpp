// Feeds arbitrary catalogue texts to the five catalogue documents, then links
// and merges them as a catalogue check and a download pass do. The input is
// up to eight texts separated by NUL bytes (which no JSON text holds), in the
// order of CatalogueTexts: packages, samples, tag collections, effect packs,
// effect samples, then the package, sample and effect-sample addresses.
// Nothing may crash, hang or throw past the asset manager's handlers, and
// what the documents keep must be usable.

#include "CatalogueReading.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    CatalogueTexts texts;
    std::string* parts[] = { &texts.packages,    &texts.samples,     &texts.tagCollections, &texts.fxPacks,
                             &texts.fxSamples,   &texts.packageUrls, &texts.sampleUrls,     &texts.fxSampleUrls };

    const auto* begin = reinterpret_cast<const char*> (data);
    const auto* const end = begin + size;

    for (auto* part : parts)
    {
        const auto* separator = std::find (begin, end, '\0');
        part->assign (begin, separator);

        if (separator == end)
            break;

        begin = separator + 1;
    }

    readCatalogueAsTheAssetManagerDoes (texts);
    return 0;
}
