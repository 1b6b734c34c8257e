// Arranging videos of 1, 5 and 20 minutes on the generated test catalogue's
// 120 bpm package, with a section about every 16 seconds (the five sections
// of a new project for one minute) and the program's own shuffle. A full
// arrangement (parts made, filled and laid out) runs when a package or video
// is chosen; the layout alone runs before every re-render after an edit.

#include "model/Arranger.h"

#include "catalogue/TestCatalogue.h"
#include "support/ArrangerCatalogue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{
struct BenchCatalogue
{
    BenchCatalogue()
    {
        const auto folder = juce::File::createTempFile ("velmora-bench-catalogue");

        if (! writeTestCatalogue (folder).wasOk())
            throw std::runtime_error ("cannot write the test catalogue");

        catalogue = std::make_unique<ArrangerCatalogue> (folder);
        folder.deleteRecursively();

        for (auto& candidate : catalogue->packages())
            if (candidate.tempo == 120)
                package = &candidate;

        if (package == nullptr)
            throw std::runtime_error ("no 120 bpm package");

        samples = collectSamples (*package);
    }

    std::unique_ptr<ArrangerCatalogue> catalogue;
    Package* package = nullptr;
    std::vector<Sample*> samples;
};

BenchCatalogue& benchCatalogue()
{
    static BenchCatalogue instance;
    return instance;
}

/** Sections every 16 s (32 beats at 120 bpm) through the types, the last a
    Sonic Logo; 5 sections for one minute. */
std::vector<Section> sectionsFor (const Package& package, double seconds)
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
        assignCandidatePartNames (package, section);
        sections.push_back (section);
    }

    return sections;
}

void BM_ArrangeVideo (benchmark::State& state)
{
    auto& bench = benchCatalogue();
    const auto seconds = static_cast<double> (state.range (0)) * 60.0;
    const auto sections = sectionsFor (*bench.package, seconds);
    size_t events = 0;

    for (auto _ : state)
    {
        Score score;
        Arranger arranger (&score, bench.package->tempo, seconds);
        arranger.regenerate (bench.samples, sections, true, true);
        events = score.events.size();
        benchmark::DoNotOptimize (score.events.data());
    }

    state.counters["sections"] = static_cast<double> (sections.size());
    state.counters["events"] = static_cast<double> (events);
}

void BM_LayoutVideo (benchmark::State& state)
{
    auto& bench = benchCatalogue();
    const auto seconds = static_cast<double> (state.range (0)) * 60.0;
    Score score;
    Arranger arranger (&score, bench.package->tempo, seconds);
    arranger.regenerate (bench.samples, sectionsFor (*bench.package, seconds), true, true);

    for (auto _ : state)
    {
        arranger.layoutEvents();
        benchmark::DoNotOptimize (score.events.data());
    }

    state.counters["events"] = static_cast<double> (score.events.size());
}
} // namespace

// Minutes of video; the median of the repetitions is the figure to read.
BENCHMARK (BM_ArrangeVideo)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMicrosecond)->Repetitions (9)->ReportAggregatesOnly (true);
BENCHMARK (BM_LayoutVideo)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMicrosecond)->Repetitions (9)->ReportAggregatesOnly (true);
