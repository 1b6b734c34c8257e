#pragma once

#include "model/catalogue/Package.h"

#include <juce_core/juce_core.h>

#include <vector>

/** One tempo band of the selector's BPM filter. Band i holds the tempos
    minBpm(i) <= tempo < minBpm(i + 1); the last band ends below 99999. */
struct BpmRange
{
    int minBpm = 0; ///< beats per minute
    juce::String name;
};

/**
    The package filter of the Vevir Azidavav selector, as plain data: the
    search text and the selections of the filter chips. It knows nothing of
    components, so its rules can be checked over in-memory packages.

    A package passes when it passes every test:
    - search: the trimmed text is empty or the package name contains it,
      ignoring case (tags are not searched);
    - bpm: empty, or some selected option text names (ignoring case) a band
      that holds the package's tempo;
    - brand: empty, or it holds the package's brand exactly (case-sensitive);
    - status: empty, or it holds "Enabled" for an enabled package and
      "Disabled" for a disabled one;
    - categories: for every non-empty selection, some selected value is a
      substring, ignoring case, of some tag of the package's tag set.
    Values within one selection combine with OR, selections with AND.

    A plain value; any thread, as long as the packages do not change.
*/
struct AudioTrackFilter
{
    /** {0 "Low"}, {90 "Mid"}, {140 "High"}. */
    static std::vector<BpmRange> defaultBpmRanges();

    /** The option text of each band: "Low (< 90)", "Mid (90 - 140)",
        "High (> 140)" for the default bands. */
    static juce::StringArray getBpmRangeTexts (const std::vector<BpmRange>& ranges);

    /** Whether band index of ranges holds tempo; false for an index outside
        the list. */
    static bool rangeContains (const std::vector<BpmRange>& ranges, int index, int tempo);

    /** Splits at white space, drops empty pieces and writes each piece as its
        first character upper-cased and the rest lower-cased, joined by single
        spaces: "hip HOP" gives "Hip Hop", "EDM" gives "Edm". */
    static juce::String toTitleCase (const juce::String& text);

    /** "No Result", "1 Result", or the count followed by " Results". */
    static juce::String getResultsText (size_t count);

    /** Whether one package passes. */
    bool passes (const Package& package) const;

    /** The packages that pass, in the given order. Null entries are skipped. */
    std::vector<Package*> apply (const std::vector<Package*>& packages) const;

    /** The union of the tag sets of the packages (order unspecified). */
    static juce::StringArray collectTags (const std::vector<Package*>& packages);

    /** The option texts of the bands that hold at least one package's tempo,
        in band order. */
    static juce::StringArray collectBpmOptions (const std::vector<Package*>& packages,
                                                const std::vector<BpmRange>& ranges);

    juce::String search;
    juce::StringArray bpm;
    juce::StringArray brand;
    juce::StringArray status;
    std::vector<juce::StringArray> categories;
    std::vector<BpmRange> bpmRanges = defaultBpmRanges();
};
