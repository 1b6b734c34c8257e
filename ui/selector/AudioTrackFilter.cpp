/*
 * Decides which packages pass the search text and the chip selections, and builds the texts the
 * chips offer. passes runs its tests one after another and stops at the first failure; apply keeps
 * the surviving pointers in their order. Tempo bands are chosen by their text, not by index, so
 * the options shown must be built from the same bands as bpmRanges or a selection matches nothing.
 * Package strings are read as UTF-8 before they are compared.
 */
#include "AudioTrackFilter.h"

namespace
{
// Exclusive upper limit of the last band, which has no successor to end it; a tempo of 99999 or
// more is in no band.
constexpr int endOfLastRange = 99999;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

bool matchesBpm (const juce::StringArray& selection, const std::vector<BpmRange>& ranges, int tempo)
{
    if (selection.isEmpty())
        return true;

    const auto texts = AudioTrackFilter::getBpmRangeTexts (ranges);

    // The text is the only link from a selection back to its band: "Mid (90 - 140)" equals
    // texts[1], so the tempo is tested against band 1.
    for (const auto& selected : selection)
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].equalsIgnoreCase (selected) && AudioTrackFilter::rangeContains (ranges, i, tempo))
                return true;

    return false;
}

bool matchesCategory (const juce::StringArray& selection, const Package& package)
{
    if (selection.isEmpty())
        return true;

    // The selected value is looked for inside the tag, not the reverse: "house" finds the tag
    // "Deep House", but "Deep House" does not find the tag "House".
    for (const auto& selected : selection)
        for (const auto& tag : package.tagSet)
            if (fromUtf8 (tag).containsIgnoreCase (selected))
                return true;

    return false;
}
} // namespace

std::vector<BpmRange> AudioTrackFilter::defaultBpmRanges()
{
    return { { 0, "Low" }, { 90, "Mid" }, { 140, "High" } };
}

juce::StringArray AudioTrackFilter::getBpmRangeTexts (const std::vector<BpmRange>& ranges)
{
    juce::StringArray texts;

    for (size_t i = 0; i < ranges.size(); ++i)
    {
        const auto& range = ranges[i];

        // The last band is tested first, so ranges[i + 1] is never read past the end; a single
        // band { 0, "Low" } therefore reads "Low (> 0)".
        if (i + 1 == ranges.size())
            texts.add (range.name + " (> " + juce::String (range.minBpm) + ")");
        else if (i == 0)
            texts.add (range.name + " (< " + juce::String (ranges[i + 1].minBpm) + ")");
        else
            texts.add (range.name + " (" + juce::String (range.minBpm) + " - " + juce::String (ranges[i + 1].minBpm) + ")");
    }

    return texts;
}

bool AudioTrackFilter::rangeContains (const std::vector<BpmRange>& ranges, int index, int tempo)
{
    if (index < 0 || static_cast<size_t> (index) >= ranges.size())
        return false;

    const auto next = static_cast<size_t> (index) + 1;
    const auto end = next < ranges.size() ? ranges[next].minBpm : endOfLastRange;
    // The lower limit belongs to the band, the upper one to the next: with the default bands 90
    // fails 90 < 90 for Low and passes for Mid, and 140 is High.
    return ranges[static_cast<size_t> (index)].minBpm <= tempo && tempo < end;
}

juce::String AudioTrackFilter::toTitleCase (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, " \t\n\r", "");
    pieces.trim();
    pieces.removeEmptyStrings();

    for (auto& piece : pieces)
        piece = piece.substring (0, 1).toUpperCase() + piece.substring (1).toLowerCase();

    return pieces.joinIntoString (" ");
}

juce::String AudioTrackFilter::getResultsText (size_t count)
{
    if (count == 0)
        return "No Result";

    if (count == 1)
        return "1 Result";

    return juce::String (static_cast<juce::uint64> (count)) + " Results";
}

bool AudioTrackFilter::passes (const Package& package) const
{
    const auto trimmed = search.trim();

    if (trimmed.isNotEmpty() && ! fromUtf8 (package.name).containsIgnoreCase (trimmed))
        return false;

    if (! matchesBpm (bpm, bpmRanges, package.tempo))
        return false;

    if (! brand.isEmpty() && ! brand.contains (fromUtf8 (package.brand)))
        return false;

    if (! status.isEmpty() && ! status.contains (package.state ? "Enabled" : "Disabled"))
        return false;

    for (const auto& selection : categories)
        if (! matchesCategory (selection, package))
            return false;

    return true;
}

std::vector<Package*> AudioTrackFilter::apply (const std::vector<Package*>& packages) const
{
    std::vector<Package*> passed;

    for (auto* package : packages)
        if (package != nullptr && passes (*package))
            passed.push_back (package);

    return passed;
}

juce::StringArray AudioTrackFilter::collectTags (const std::vector<Package*>& packages)
{
    juce::StringArray tags;

    // The comparison is case-sensitive, so "EDM" and "edm" stay two entries.
    for (const auto* package : packages)
        if (package != nullptr)
            for (const auto& tag : package->tagSet)
                tags.addIfNotAlreadyThere (fromUtf8 (tag));

    return tags;
}

juce::StringArray AudioTrackFilter::collectBpmOptions (const std::vector<Package*>& packages,
                                                       const std::vector<BpmRange>& ranges)
{
    const auto texts = getBpmRangeTexts (ranges);
    juce::StringArray options;

    // Bands form the outer loop to keep band order, and the break adds a band once however many
    // packages it holds.
    for (int i = 0; i < texts.size(); ++i)
        for (const auto* package : packages)
            if (package != nullptr && rangeContains (ranges, i, package->tempo))
            {
                options.add (texts[i]);
                break;
            }

    return options;
}
