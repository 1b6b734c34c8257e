#include "BenchCatalogue.h"

#include "catalogue/TestCatalogue.h"

#include <algorithm>
#include <stdexcept>

BenchCatalogue::BenchCatalogue()
    : files (juce::File::createTempFile ("velmora-bench-catalogue"))
{
    if (! writeTestCatalogue (files).wasOk())
        throw std::runtime_error ("cannot write the test catalogue");

    catalogue = std::make_unique<ArrangerCatalogue> (files);

    for (auto& candidate : catalogue->packages())
        if (candidate.tempo == 120)
            package = &candidate;

    if (package == nullptr)
        throw std::runtime_error ("no 120 bpm package");
}

BenchCatalogue::~BenchCatalogue()
{
    files.deleteRecursively();
}

BenchCatalogue& benchCatalogue()
{
    static BenchCatalogue instance;
    return instance;
}

std::vector<Section> benchSections (const Package& package, double seconds)
{
    const ScorePartType cycle[] = { Start, BuildUp, Climax, BuildDown, Climax, Silence };
    const auto count = std::max (5, static_cast<int> (seconds / 16.0));
    const auto beatsPerSection = static_cast<int> (seconds / 60.0 * package.tempo) / count;
    std::vector<Section> sections;

    for (int i = 0; i < count; ++i)
    {
        Section section (i + 1 == count ? SonicLogo : cycle[static_cast<size_t> (i) % std::size (cycle)]);
        section.scoreTime = scoreTimeFromBeats (i * beatsPerSection);
        section.usesTheme = i % 3 == 2;
        sections.push_back (section);
    }

    return sections;
}
