// Rendering the music of videos of 1, 5 and 20 minutes on the generated test
// catalogue's 120 bpm package at 44100 Hz, with a section about every 16 s:
// - BM_GenerateSong: a new song (tracks allocated, the arrangement made, every
//   sample read and resampled, track 0 rendered), as for a new package;
// - BM_RerenderAfterEdit: one section moved by a bar on a kept song
//   (updateParts with re-render), what the user waits for after an edit;
// - BM_MemcpyOfTheMusic: one memcpy of track 0's bytes, the physical floor.
// Each reports the process's peak resident size so far (MB); the figures to
// read are the medians.

#include "model/audio/Song.h"

#include "BenchCatalogue.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace
{
constexpr double rate = 44100.0;

struct NoReports final : public SongDelegate
{
    void trackChanged (int, int) override {}
};

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_maxrss) / 1024.0;
}

void reportSong (benchmark::State& state, const Song& song, const Score& score)
{
    state.counters["events"] = static_cast<double> (score.events.size());
    state.counters["cachedSamples"] = static_cast<double> (song.getSampleCache().size());
    state.counters["peakMB"] = peakResidentMegabytes();
}

void BM_GenerateSong (benchmark::State& state)
{
    auto& bench = benchCatalogue();
    const auto seconds = static_cast<double> (state.range (0)) * 60.0;
    const auto sections = benchSections (*bench.package, seconds);
    NoReports reports;
    Score score;
    std::unique_ptr<Song> song;

    for (auto _ : state)
    {
        state.PauseTiming();
        song.reset();
        score = {};
        state.ResumeTiming();

        song = std::make_unique<Song> (&reports);
        song->setFormat (2, rate);
        song->generate (*bench.package, seconds, sections, &score, 0, true);
        benchmark::DoNotOptimize (song->getTrack (0).getChannel (0));
    }

    reportSong (state, *song, score);
}

void BM_RerenderAfterEdit (benchmark::State& state)
{
    auto& bench = benchCatalogue();
    const auto seconds = static_cast<double> (state.range (0)) * 60.0;
    auto sections = benchSections (*bench.package, seconds);
    NoReports reports;
    Score score;
    Song song (&reports);
    song.setFormat (2, rate);
    song.generate (*bench.package, seconds, sections, &score, 0, true);

    auto& moved = sections[sections.size() / 2];
    const auto home = moved.scoreTime;
    int edits = 0;

    for (auto _ : state)
    {
        moved.scoreTime = scoreTimeFromBeats (static_cast<int> (home.toBeats()) + (edits++ % 2 == 0 ? 4 : 0));
        song.updateParts (*bench.package, sections, true, 7);
        benchmark::DoNotOptimize (song.getTrack (0).getChannel (0));
    }

    reportSong (state, song, score);
}

void BM_MemcpyOfTheMusic (benchmark::State& state)
{
    const auto bytes = static_cast<size_t> (std::ceil (static_cast<double> (state.range (0)) * 60.0 * rate)) * 2 * sizeof (float);
    std::vector<char> source (bytes, 1), target (bytes);

    for (auto _ : state)
    {
        std::memcpy (target.data(), source.data(), bytes);
        benchmark::DoNotOptimize (target.data());
    }

    state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (bytes));
}
} // namespace

// Minutes of video; the median of the repetitions is the figure to read.
BENCHMARK (BM_GenerateSong)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_RerenderAfterEdit)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_MemcpyOfTheMusic)->Arg (1)->Arg (5)->Arg (20)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
