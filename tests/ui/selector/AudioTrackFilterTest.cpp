/*
 * Checks how AudioTrackFilter narrows a list of packages and how it builds the texts and options
 * that go with that choice. Shelf holds packages whose tempos, brands and tags sit on the edges of
 * the rules, and namesPassing turns a result into names that are easy to compare. The table test
 * fills one filter per case; the later tests cover null entries, BPM ranges, texts and the options
 * collected from candidates. Results are raw pointers into the shelf, so the shelf must outlive
 * them.
 */
#include "ui/selector/AudioTrackFilter.h"

#include "support/SelectorFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** In-memory packages that hold the filter's boundary cases. */
class Shelf
{
public:
    Shelf()
    {
        // The tempos pair up around each limit: 89 and 90, 139 and 140, 99998 and 99999, with -1
        // below the lowest range. Acme and acme differ in case alone, and Rock also occurs inside
        // the tag "pop rock".
        const TestPackageSpec specs[] = {
            { 1, "Rockabilly Nights", 89, "Acme", true, { "pop rock", "Upbeat" } },
            { 2, "Ninety", 90, "acme", true, { "Calm" } },
            { 3, "Almost Fast", 139, "Orbis", true, { "Ambient", "Calm" } },
            { 4, "Fast Lane", 140, "Orbis", true, { "Rock" } },
            { 5, "Edge", 99998, "Acme", false, { "Dark" } },
            { 6, "Off The Scale", 99999, "Acme", true, {} },
            { 7, "Backwards", -1, "Orbis", true, { "Dark", "Rock" } },
            { 8, "Quiet Room", 100, "Tessaline", false, { "Piano" } },
        };

        packages.reserve (std::size (specs));

        for (const auto& spec : specs)
            addTestPackage (packages, spec);

        // Addresses are taken in a second loop, once the vector has stopped growing, since a
        // reallocation would leave earlier pointers dangling.
        for (auto& p : packages)
            pointers.push_back (&p);
    }

    // Names come out in the order the filter returned them, so comparing two lists checks the
    // order as well.
    std::vector<std::string> namesPassing (const AudioTrackFilter& filter) const
    {
        std::vector<std::string> names;

        for (const auto* p : filter.apply (pointers))
            names.push_back (p->name);

        return names;
    }

    std::vector<Package> packages;
    // Points into packages, in shelf order. A copied Shelf would still point at the original's
    // packages.
    std::vector<Package*> pointers;
};

using Names = std::vector<std::string>;
} // namespace

TEST (AudioTrackFilter, EachSelectionKeepsTheRightPackages)
{
    const Shelf shelf;
    const Names all{ "Rockabilly Nights", "Ninety", "Almost Fast", "Fast Lane", "Edge", "Off The Scale", "Backwards", "Quiet Room" };

    using Values = juce::StringArray;
    using Chips = std::vector<juce::StringArray>;

    // A package has to satisfy each filled-in field. The search looks at names alone: "rock" finds
    // Rockabilly Nights but not Fast Lane, which merely has the tag. The last case joins the
    // fields: Mid leaves Ninety, Almost Fast and Quiet Room, Orbis leaves Almost Fast, and that
    // one is also enabled, tagged Calm and has an "a" in its name.
    const struct
    {
        const char* what;
        const char* search;
        // Values inside one of these lists are alternatives, and an empty list does not filter.
        // Brands must match in case, while BPM texts need not.
        Values bpm, brand, status;
        // One inner list per chip: a package needs a matching tag for each non-empty chip, and a
        // single match within a chip is enough. With Rock and Dark as two chips, Fast Lane has the
        // first but not the second and Edge the reverse, so Backwards alone passes.
        Chips categories;
        Names expected;
    } cases[] = {
        { "nothing selected", "", {}, {}, {}, {}, all },
        { "search trimmed, any case, names only", "  rock \t", {}, {}, {}, {}, { "Rockabilly Nights" } },
        { "search matching nothing", "zzz", {}, {}, {}, {}, {} },
        { "Low drops a negative tempo", "", { "Low (< 90)" }, {}, {}, {}, { "Rockabilly Nights" } },
        { "Mid keeps 90 and 139, drops 140", "", { "Mid (90 - 140)" }, {}, {}, {}, { "Ninety", "Almost Fast", "Quiet Room" } },
        { "High keeps 140 and 99998, drops 99999", "", { "High (> 140)" }, {}, {}, {}, { "Fast Lane", "Edge" } },
        { "BPM text in another case", "", { "low (< 90)" }, {}, {}, {}, { "Rockabilly Nights" } },
        { "two BPM values combine with OR", "", { "Low (< 90)", "High (> 140)" }, {}, {}, {}, { "Rockabilly Nights", "Fast Lane", "Edge" } },
        { "an unknown BPM text keeps nothing", "", { "Medium" }, {}, {}, {}, {} },
        { "brand is case-sensitive", "", {}, { "Acme" }, {}, {}, { "Rockabilly Nights", "Edge", "Off The Scale" } },
        { "lower-case brand", "", {}, { "acme" }, {}, {}, { "Ninety" } },
        { "status Enabled", "", {}, {}, { "Enabled" }, {}, { "Rockabilly Nights", "Ninety", "Almost Fast", "Fast Lane", "Off The Scale", "Backwards" } },
        { "status Disabled", "", {}, {}, { "Disabled" }, {}, { "Edge", "Quiet Room" } },
        { "both statuses", "", {}, {}, { "Enabled", "Disabled" }, {}, all },
        { "tag substring, any case", "", {}, {}, {}, { { "Rock" } }, { "Rockabilly Nights", "Fast Lane", "Backwards" } },
        { "OR inside one chip", "", {}, {}, {}, { { "calm", "piano" } }, { "Ninety", "Almost Fast", "Quiet Room" } },
        { "AND across chips", "", {}, {}, {}, { { "Rock" }, { "Dark" } }, { "Backwards" } },
        { "an empty chip selection filters nothing", "", {}, {}, {}, { {}, { "Piano" } }, { "Quiet Room" } },
        { "every kind at once", "a", { "Mid (90 - 140)" }, { "Orbis" }, { "Enabled" }, { { "calm" } }, { "Almost Fast" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioTrackFilter filter;
        filter.search = c.search;
        filter.bpm = c.bpm;
        filter.brand = c.brand;
        filter.status = c.status;
        filter.categories = c.categories;
        EXPECT_EQ (shelf.namesPassing (filter), c.expected);
    }
}

TEST (AudioTrackFilter, SkipsNullPackagesAndKeepsTheOrder)
{
    Shelf shelf;
    // Index 3 comes before index 0 here, so a result put back into shelf order would fail.
    std::vector<Package*> list{ shelf.pointers[3], nullptr, shelf.pointers[0] };

    AudioTrackFilter filter;
    const auto passed = filter.apply (list);
    ASSERT_EQ (passed.size(), 2u);
    EXPECT_EQ (passed[0]->name, "Fast Lane");
    EXPECT_EQ (passed[1]->name, "Rockabilly Nights");
    EXPECT_TRUE (filter.apply ({}).empty());
}

TEST (AudioTrackFilter, BpmRangeTextsAndBounds)
{
    const auto ranges = AudioTrackFilter::defaultBpmRanges();
    EXPECT_EQ (AudioTrackFilter::getBpmRangeTexts (ranges), (juce::StringArray{ "Low (< 90)", "Mid (90 - 140)", "High (> 140)" }));

    // A range is given by its lower bound and name; its text takes the upper bound from the next
    // range. The first text reads "<" and the next bound, the last reads ">" and its own bound,
    // and a list of one takes the last form, giving "Any (> 0)".
    const std::vector<BpmRange> four{ { 0, "A" }, { 60, "B" }, { 100, "C" }, { 150, "D" } };
    EXPECT_EQ (AudioTrackFilter::getBpmRangeTexts (four), (juce::StringArray{ "A (< 60)", "B (60 - 100)", "C (100 - 150)", "D (> 150)" }));
    EXPECT_EQ (AudioTrackFilter::getBpmRangeTexts ({ { 0, "Any" } }), juce::StringArray{ "Any (> 0)" });
    EXPECT_TRUE (AudioTrackFilter::getBpmRangeTexts ({}).isEmpty());

    // The lower bound belongs to the range and the upper one does not, so 90 counts as Mid and 140
    // as High. The last range stops below 99999. An index of -1 or 3 lies outside the three ranges
    // and contains nothing.
    const struct
    {
        int index, tempo;
        bool inside;
    } cases[] = {
        { 0, 0, true },
        { 0, -1, false },
        { 0, 89, true },
        { 0, 90, false },
        { 1, 90, true },
        { 1, 139, true },
        { 1, 140, false },
        { 2, 140, true },
        { 2, 99998, true },
        { 2, 99999, false },
        { -1, 100, false },
        { 3, 100, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " / " + juce::String (c.tempo));
        EXPECT_EQ (AudioTrackFilter::rangeContains (ranges, c.index, c.tempo), c.inside);
    }
}

TEST (AudioTrackFilter, TitleCaseAndResultsTexts)
{
    // Runs of spaces, tabs and line breaks shrink to one space and vanish at the ends. Letters
    // after a word's first become lower case, so EDM turns into Edm.
    const struct
    {
        const char* in;
        const char* out;
    } titles[] = {
        { "hip HOP", "Hip Hop" },
        { "EDM", "Edm" },
        { "  mood\t\tand \r\n feel ", "Mood And Feel" },
        { "", "" },
        { " \t ", "" },
    };

    for (const auto& t : titles)
    {
        SCOPED_TRACE (t.in);
        EXPECT_EQ (AudioTrackFilter::toTitleCase (juce::String::fromUTF8 (t.in)), juce::String::fromUTF8 (t.out));
    }

    EXPECT_EQ (AudioTrackFilter::getResultsText (0), "No Result");
    EXPECT_EQ (AudioTrackFilter::getResultsText (1), "1 Result");
    EXPECT_EQ (AudioTrackFilter::getResultsText (2), "2 Results");
    EXPECT_EQ (AudioTrackFilter::getResultsText (12), "12 Results");
}

TEST (AudioTrackFilter, AvailableOptionsComeFromTheCandidates)
{
    Shelf shelf;
    const auto ranges = AudioTrackFilter::defaultBpmRanges();

    // "Ninety" (90) and "Backwards" (-1): only the Mid band holds a tempo.
    const std::vector<Package*> two{ shelf.pointers[1], shelf.pointers[6] };
    EXPECT_EQ (AudioTrackFilter::collectBpmOptions (two, ranges), juce::StringArray{ "Mid (90 - 140)" });

    auto tags = AudioTrackFilter::collectTags (two);
    // Sorted here so that the check does not depend on the order in which collectTags gathers
    // them.
    tags.sort (false);
    EXPECT_EQ (tags, (juce::StringArray{ "Calm", "Dark", "Rock" }));

    // The full shelf has a tempo in each range, for example 89, 90 and 140, so the options equal
    // the full list of texts, in range order.
    EXPECT_EQ (AudioTrackFilter::collectBpmOptions (shelf.pointers, ranges), AudioTrackFilter::getBpmRangeTexts (ranges));
    EXPECT_TRUE (AudioTrackFilter::collectBpmOptions ({}, ranges).isEmpty());
    // A null candidate is skipped, as it is in apply.
    EXPECT_TRUE (AudioTrackFilter::collectTags ({ nullptr }).isEmpty());
}
