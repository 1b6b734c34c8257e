#pragma once

#include <juce_core/juce_core.h>

#include <string>

/**
    The generated test catalogue: three small packages at 90, 120 and 128
    beats per minute (every loop and event type, themes, part names,
    instrument tags, transients, loop points, riser points, a sonic logo,
    preview and cover each) and one effect pack, with the audio synthesized
    on the spot. The output is the same, byte for byte, on every run.

    writeTestCatalogue (folder) writes:
    - folder/catalogue.json: {"packages", "samples", "tagCollections",
      "fxPacks", "fxSamples"}, the five catalogue arrays as the web
      service's package-catalogue answer carries them;
    - folder/assets.json: {"packages", "samples", "fxSamples"}, the arrays of
      the asset-address answer;
    - folder/files/...: the asset files, laid out like the asset store
      ("<package id>/<file>", "FX_<pack id>/<file>", sonic logos at the top).

    Every download address in the two JSON files is catalogueBaseUrlPlaceholder
    followed by "files/" and the file's path under folder/files; a service
    replaces the placeholder with its own base URL (ending in '/').
*/

/** The text standing for the service's base URL in the generated JSON. */
inline constexpr const char* catalogueBaseUrlPlaceholder = "{{BASE_URL}}";

/** Writes the catalogue into folder (created when missing; files already
    there are overwritten). Takes well under a second; any thread. */
juce::Result writeTestCatalogue (const juce::File& folder);

/** The text with every catalogueBaseUrlPlaceholder replaced by baseUrl. */
std::string replaceCatalogueBaseUrl (std::string text, const std::string& baseUrl);
