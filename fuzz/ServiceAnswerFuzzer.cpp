// Feeds arbitrary bytes to the web-service client as the body of a 200
// answer: the answer check, then the catalogue and asset-address texts taken
// out of it, then the catalogue documents built from those texts as a
// catalogue check and a download pass do. A text taken out of an answer must
// read back as the same JSON value; nothing may crash, hang or throw past the
// handlers of the client and the asset manager.

#include "CatalogueReading.h"

#include "model/catalogue/CatalogueJson.h"
#include "services/web/Server.h"

#include <cstddef>
#include <cstdint>
#include <iostream>

namespace
{
std::string arrayText (const nlohmann::json& answer, const char* name)
{
    juce::String text;
    getJsonArrayText (answer, name, text);
    const auto utf8 = text.toStdString();

    if (! utf8.empty())
        check (parseJsonText (utf8) == answer.at (name));

    return utf8;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The answer check tells every unreadable answer on std::cerr; at a
    // million answers that line would cost more than the check itself.
    std::cerr.rdbuf (nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // As the client reads an answer: the whole stream as a string.
    juce::MemoryInputStream stream (data, size, false);
    const auto body = stream.readEntireStreamAsString();

    bool ok = false;
    const auto answer = Server::parseResponse (body, ok);

    if (! ok)
        return 0;

    // The same answer read as the catalogue and as the asset addresses.
    CatalogueTexts texts;
    texts.packages = arrayText (answer, "packages");
    texts.samples = arrayText (answer, "samples");
    texts.tagCollections = arrayText (answer, "tagCollections");
    texts.fxPacks = arrayText (answer, "fxPacks");
    texts.fxSamples = arrayText (answer, "fxSamples");
    texts.packageUrls = texts.packages;
    texts.sampleUrls = texts.samples;
    texts.fxSampleUrls = texts.fxSamples;

    readCatalogueAsTheAssetManagerDoes (texts);
    return 0;
}
