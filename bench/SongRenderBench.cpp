// The music of videos of 1, 5 and 20 minutes, made through the audio kernel
// as the editor makes it, on the generated test catalogue's 120 bpm package
// at 44100 Hz with a section about every 16 s:
// - BM_NewSong/minutes/warm: a new song from a new arrangement (what choosing
//   a package or a video costs). Warm (1): the package's samples were read by
//   an earlier song of the same kernel, whose song the new one replaces.
//   Cold (0): the first song of a fresh kernel, nothing read yet.
// - BM_RerenderAfterEdit/minutes: one section moved by a bar on the kept song
//   (updateParts with re-render), what the user waits for after an edit.
//
// Every iteration also times one memcpy of the song's output bytes (track 0,
// both channels) between two buffers that are already resident (the fastest
// of three), the floor of any render; "xMemcpy" is the time of the work over the time of that copy,
// the figure to read on a loaded machine. "peakMBPerMinute" is the largest
// growth of the process's peak resident size that one iteration caused, per
// minute of music (the high-water mark is reset before each iteration).

#include "model/audio/AudioKernel.h"
#include "model/catalogue/PackageCatalogue.h"
#include "model/project/ProjectData.h"

#include "BenchCatalogue.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** One field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when unknown. */
double statusKilobytes (const std::string& field)
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.compare (0, field.size() + 1, field + ":") == 0)
            return std::atof (line.c_str() + field.size() + 1);

    return 0.0;
}

/** Sets the peak resident size back to the current one. */
void resetPeakResident()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

/** Two resident buffers of the output's size and the time of one copy. */
class MemcpyFloor
{
public:
    explicit MemcpyFloor (size_t numBytes)
        : source (numBytes, 1)
        , target (numBytes, 2)
    {
    }

    /** The fastest of three copies. */
    double time()
    {
        auto fastest = std::numeric_limits<double>::max();

        for (int i = 0; i < 3; ++i)
        {
            const auto start = Clock::now();
            std::memcpy (target.data(), source.data(), source.size());
            benchmark::DoNotOptimize (target.data());
            fastest = std::min (fastest, secondsSince (start));
        }

        return fastest;
    }

private:
    std::vector<char> source, target;
};

size_t outputBytes (double seconds)
{
    return static_cast<size_t> (std::ceil (seconds * rate)) * 2 * sizeof (float);
}

/** The bench catalogue's package as the selected one, with a project of its
    sections; the kernel finds no sound of a video (its temporary folder is
    the bench's own). */
struct Editor
{
    explicit Editor (double videoSeconds)
        : seconds (videoSeconds)
        , project (ProjectData::withoutSections())
    {
        auto& bench = benchCatalogue();
        const auto temporary = bench.files.getChildFile ("temporary");
        temporary.createDirectory();
        setenv ("TMPDIR", temporary.getFullPathName().toRawUTF8(), 1);

        assets.selectedPackage = bench.package;
        sections = benchSections (*bench.package, seconds);

        for (const auto& section : sections)
            project.sections.add (std::make_unique<Section> (section));
    }

    /** A new arrangement and its song, as for a newly chosen package. */
    void newSong (AudioKernel& kernel)
    {
        project.score = Score();
        kernel.generateSong (&assets, seconds, project, 0);
    }

    double seconds;
    PackageCatalogue assets;
    ProjectData project;
    std::vector<Section> sections;
};

struct Totals
{
    double work = 0.0, copies = 0.0, peakKilobytes = 0.0;

    void report (benchmark::State& state, double minutes) const
    {
        state.counters["xMemcpy"] = copies > 0.0 ? work / copies : 0.0;
        state.counters["memcpyMs"] = 1000.0 * copies / static_cast<double> (std::max<int64_t> (1, state.iterations()));
        state.counters["peakMBPerMinute"] = peakKilobytes / 1024.0 / minutes;
    }
};

void BM_NewSong (benchmark::State& state)
{
    const auto minutes = static_cast<double> (state.range (0));
    const auto warm = state.range (1) != 0;
    Editor editor (minutes * 60.0);
    MemcpyFloor floor (outputBytes (editor.seconds));
    auto kernel = std::make_unique<AudioKernel>();
    Totals totals;

    if (warm)
        editor.newSong (*kernel);

    for (auto _ : state)
    {
        if (! warm)
        {
            kernel.reset();
            kernel = std::make_unique<AudioKernel>();
        }

        const auto resident = statusKilobytes ("VmRSS");
        resetPeakResident();

        const auto start = Clock::now();
        editor.newSong (*kernel);
        const auto elapsed = secondsSince (start);

        totals.peakKilobytes = std::max (totals.peakKilobytes, statusKilobytes ("VmHWM") - resident);
        totals.work += elapsed;
        totals.copies += floor.time();
        state.SetIterationTime (elapsed);
    }

    totals.report (state, minutes);
    state.counters["events"] = static_cast<double> (editor.project.score.events.size());
}

void BM_RerenderAfterEdit (benchmark::State& state)
{
    const auto minutes = static_cast<double> (state.range (0));
    Editor editor (minutes * 60.0);
    MemcpyFloor floor (outputBytes (editor.seconds));
    AudioKernel kernel;
    editor.newSong (kernel);

    auto sections = editor.sections;
    auto& moved = sections[sections.size() / 2];
    const auto home = static_cast<int> (moved.scoreTime.toBeats());
    Totals totals;
    int edits = 0;

    for (auto _ : state)
    {
        moved.scoreTime = scoreTimeFromBeats (home + (edits++ % 2 == 0 ? 4 : 0));

        const auto resident = statusKilobytes ("VmRSS");
        resetPeakResident();

        const auto start = Clock::now();
        kernel.updateParts (&editor.assets, sections, true, 7);
        const auto elapsed = secondsSince (start);

        totals.peakKilobytes = std::max (totals.peakKilobytes, statusKilobytes ("VmHWM") - resident);
        totals.work += elapsed;
        totals.copies += floor.time();
        state.SetIterationTime (elapsed);
    }

    totals.report (state, minutes);
    state.counters["events"] = static_cast<double> (editor.project.score.events.size());
}
} // namespace

// Minutes of video (and warm or cold); the median of the repetitions is the
// figure to read.
BENCHMARK (BM_NewSong)
    ->ArgsProduct ({ { 1, 5, 20 }, { 0, 1 } })
    ->ArgNames ({ "minutes", "warm" })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);

BENCHMARK (BM_RerenderAfterEdit)
    ->Arg (1)
    ->Arg (5)
    ->Arg (20)
    ->ArgName ("minutes")
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
