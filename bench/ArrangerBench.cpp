// Arranging videos of 1, 5 and 20 minutes on the generated test catalogue's
// 120 bpm package, with a section about every 16 seconds (the five sections
// of a new project for one minute) and the program's own shuffle. A full
// arrangement (parts made, filled and laid out) runs when a package or video
// is chosen; the layout alone runs before every re-render after an edit.

#include "model/arrangement/Arranger.h"

#include "BenchCatalogue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace
{
/** The bench catalogue's sections with their candidate part names. */
std::vector<Section> sectionsFor (Package& package, double seconds)
{
    auto sections = benchSections (package, seconds);

    for (auto& section : sections)
        assignCandidatePartNames (package, section);

    return sections;
}

void BM_ArrangeVideo (benchmark::State& state)
{
    auto& bench = benchCatalogue();
    const auto samples = collectSamples (*bench.package);
    const auto seconds = static_cast<double> (state.range (0)) * 60.0;
    const auto sections = sectionsFor (*bench.package, seconds);
    size_t events = 0;

    for (auto _ : state)
    {
        Score score;
        Arranger arranger (&score, bench.package->tempo, seconds);
        arranger.regenerate (samples, sections, true, true);
        events = score.events.size();
        benchmark::DoNotOptimize (score.events.data());
    }

    state.counters["sections"] = static_cast<double> (sections.size());
    state.counters["events"] = static_cast<double> (events);
}

void BM_LayoutVideo (benchmark::State& state)
{
    auto& bench = benchCatalogue();
    const auto samples = collectSamples (*bench.package);
    const auto seconds = static_cast<double> (state.range (0)) * 60.0;
    Score score;
    Arranger arranger (&score, bench.package->tempo, seconds);
    arranger.regenerate (samples, sectionsFor (*bench.package, seconds), true, true);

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
