// The music of videos of 1, 5 and 20 minutes, made through the audio kernel
// as the editor makes it, on the generated test catalogue's 120 bpm package
// at 44100 Hz with a section about every 16 s:
// - BM_NewSong: a new song from a new arrangement (what choosing a package or
//   a video costs), replacing the kernel's earlier song. Warm: the package's
//   samples were read by an earlier song. Cold: the first song of the package
//   (the kernel's samples dropped before each), so every sample is read and
//   resampled. First: the first song of a fresh kernel, whose tracks have no
//   memory to reuse yet (the start of a session).
// - BM_NewSong/freshProcess: the first song of a fresh process (what the
//   first song after starting the program costs: nothing read, resampled
//   or touched before), 5 runs of a new process each. The parent runs this
//   program again with BM_FirstSongOfProcess alone (which makes the bench
//   catalogue, then times one song) and reports the child's figures.
//   BM_FirstSongOfProcess measures nothing unless started so.
// - BM_RerenderAfterEdit/minutes: one section moved by a bar on the kept song
//   (updateParts with re-render), what the user waits for after an edit.
// The catalogue's sounds are mono in stereo files, which the renderer keeps
// and reads once; the "stereo" cases play the same package with a right
// channel of its own in every file.
//
// Times are the CPU time of the benchmark's thread (its page faults
// included), so that work that other processes push off the core does not
// count. Every iteration also times one memcpy of the song's output bytes
// (track 0, both channels) between two buffers that are already resident
// (the fastest of three), the floor of any render; "xMemcpy" is the time of
// the work over the time of that copy, the figure to read on a loaded
// machine; "xMemcpyWall" is the same for the wall-clock time, which counts
// the work of helper threads (the first song brings its track's pages in
// on a few cores) and the time other processes took the core. "peakMBPerMinute" is the largest
// growth of the process's peak resident size that one iteration caused, per
// minute of music (the high-water mark is reset before each iteration);
// "pageFaults" counts the page faults of one iteration.
//
// Run alone from a release build, for example the fresh process and the
// warm case of 5 minutes:
//   scripts/build.sh --release velmora_bench
//   build-release/bench/velmora_bench --benchmark_filter='BM_NewSong/(freshProcess|warm)/minutes:5/'


#include "model/audio/AudioKernel.h"
#include "model/catalogue/PackageCatalogue.h"
#include "model/project/ProjectData.h"

#include "BenchCatalogue.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

/** The CPU time of the calling thread in seconds. */
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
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

/** Page faults of the process so far. */
double pageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_minflt + usage.ru_majflt);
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
            const auto start = threadSeconds();
            std::memcpy (target.data(), source.data(), source.size());
            benchmark::DoNotOptimize (target.data());
            fastest = std::min (fastest, threadSeconds() - start);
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
    Editor (double videoSeconds, BenchCatalogue& bench)
        : seconds (videoSeconds)
        , project (ProjectData::withoutSections())
    {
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

/** Seconds on the monotonic clock. */
double wallSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

struct Totals
{
    double work = 0.0, wall = 0.0, copies = 0.0, peakKilobytes = 0.0, faults = 0.0;

    /** Runs one measured step: its thread time becomes the iteration's time,
        its page faults and peak resident growth are added up, and one memcpy
        of the output is timed beside it. */
    template <typename Step>
    void measure (benchmark::State& state, MemcpyFloor& floor, Step&& step)
    {
        const auto resident = statusKilobytes ("VmRSS");
        resetPeakResident();

        const auto faultsBefore = pageFaults();
        const auto wallStart = wallSeconds();
        const auto start = threadSeconds();
        step();
        const auto elapsed = threadSeconds() - start;
        wall += wallSeconds() - wallStart;
        faults += pageFaults() - faultsBefore;

        peakKilobytes = std::max (peakKilobytes, statusKilobytes ("VmHWM") - resident);
        work += elapsed;
        copies += floor.time();
        state.SetIterationTime (elapsed);
    }

    void report (benchmark::State& state, double minutes) const
    {
        state.counters["xMemcpy"] = copies > 0.0 ? work / copies : 0.0;
        state.counters["xMemcpyWall"] = copies > 0.0 ? wall / copies : 0.0;
        state.counters["memcpyMs"] = 1000.0 * copies / static_cast<double> (std::max<int64_t> (1, state.iterations()));
        state.counters["peakMBPerMinute"] = peakKilobytes / 1024.0 / minutes;
        state.counters["pageFaults"] = faults / static_cast<double> (std::max<int64_t> (1, state.iterations()));
    }
};

enum class Kernel
{
    warm,
    cold,
    first
};

BenchCatalogue& catalogueOf (BenchCatalogue::Channels channels)
{
    return channels == BenchCatalogue::Channels::distinct ? stereoBenchCatalogue() : benchCatalogue();
}

void BM_NewSong (benchmark::State& state, Kernel mode, BenchCatalogue::Channels channels)
{
    const auto minutes = static_cast<double> (state.range (0));
    Editor editor (minutes * 60.0, catalogueOf (channels));
    MemcpyFloor floor (outputBytes (editor.seconds));
    auto kernel = std::make_unique<AudioKernel>();
    Totals totals;

    if (mode != Kernel::first)
        editor.newSong (*kernel);

    for (auto _ : state)
    {
        if (mode == Kernel::first)
        {
            kernel.reset();
            kernel = std::make_unique<AudioKernel>();
        }
        else if (mode == Kernel::cold)
        {
            kernel->catalogueChanged();
        }

        totals.measure (state, floor, [&] { editor.newSong (*kernel); });
    }

    totals.report (state, minutes);
    state.counters["events"] = static_cast<double> (editor.project.score.events.size());
}

void BM_RerenderAfterEdit (benchmark::State& state, BenchCatalogue::Channels channels)
{
    const auto minutes = static_cast<double> (state.range (0));
    Editor editor (minutes * 60.0, catalogueOf (channels));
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

        totals.measure (state, floor, [&] { kernel.updateParts (&editor.assets, sections, true, 7); });
    }

    totals.report (state, minutes);
    state.counters["events"] = static_cast<double> (editor.project.score.events.size());
}

/** Set in the environment of the child that times the first song of its
    process. */
constexpr const char* firstSongVariable = "VELMORA_BENCH_FIRST_SONG_OF_PROCESS";

void BM_FirstSongOfProcess (benchmark::State& state)
{
    if (std::getenv (firstSongVariable) == nullptr)
    {
        state.SkipWithError ("measures only in a fresh process: see BM_NewSong/freshProcess");
        return;
    }

    const auto minutes = static_cast<double> (state.range (0));
    Editor editor (minutes * 60.0, benchCatalogue());
    MemcpyFloor floor (outputBytes (editor.seconds));
    Totals totals;

    for (auto _ : state)
    {
        AudioKernel kernel;
        totals.measure (state, floor, [&] { editor.newSong (kernel); });
    }

    totals.report (state, minutes);
    state.counters["workMs"] = 1000.0 * totals.work;
    state.counters["wallMs"] = 1000.0 * totals.wall;
}

/** Reads one counter of the child's JSON report; 0 when missing. */
double childCounter (const juce::var& report, const char* name)
{
    if (auto* runs = report["benchmarks"].getArray(); runs != nullptr && ! runs->isEmpty())
        return static_cast<double> (runs->getFirst()[name]);

    return 0.0;
}

void BM_NewSongFreshProcess (benchmark::State& state)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto filter = "--benchmark_filter=^BM_FirstSongOfProcess/minutes:" + juce::String (state.range (0)) + "/";
    setenv (firstSongVariable, "1", 1);

    double work = 0.0, wall = 0.0, copies = 0.0, faults = 0.0, peak = 0.0;

    for (auto _ : state)
    {
        juce::ChildProcess child;
        if (! child.start (juce::StringArray { program.getFullPathName(), filter, "--benchmark_format=json" }, juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("cannot start the child");
            break;
        }

        const auto report = juce::JSON::parse (child.readAllProcessOutput());
        const auto workMs = childCounter (report, "workMs");
        if (! child.waitForProcessToFinish (600000) || child.getExitCode() != 0 || ! (workMs > 0.0))
        {
            state.SkipWithError ("the child measured nothing");
            break;
        }

        work += workMs;
        wall += childCounter (report, "wallMs");
        copies += childCounter (report, "memcpyMs");
        faults += childCounter (report, "pageFaults");
        peak = std::max (peak, childCounter (report, "peakMBPerMinute"));
        state.SetIterationTime (0.001 * workMs);
    }

    unsetenv (firstSongVariable);

    state.counters["xMemcpy"] = copies > 0.0 ? work / copies : 0.0;
    state.counters["xMemcpyWall"] = copies > 0.0 ? wall / copies : 0.0;
    state.counters["wallMs"] = wall / static_cast<double> (std::max<int64_t> (1, state.iterations()));
    state.counters["memcpyMs"] = copies / static_cast<double> (std::max<int64_t> (1, state.iterations()));
    state.counters["pageFaults"] = faults / static_cast<double> (std::max<int64_t> (1, state.iterations()));
    state.counters["peakMBPerMinute"] = peak;
}

constexpr auto asGenerated = BenchCatalogue::Channels::asGenerated;
constexpr auto stereo = BenchCatalogue::Channels::distinct;

void songArguments (benchmark::internal::Benchmark* benchmark, std::initializer_list<int64_t> minutes)
{
    for (const auto m : minutes)
        benchmark->Arg (m);

    benchmark->ArgName ("minutes")->UseManualTime()->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
}
} // namespace

// Minutes of video; the median of the repetitions is the figure to read.
BENCHMARK_CAPTURE (BM_NewSong, warm, Kernel::warm, asGenerated)->Apply ([] (auto* b) { songArguments (b, { 1, 5, 20 }); });
BENCHMARK_CAPTURE (BM_NewSong, cold, Kernel::cold, asGenerated)->Apply ([] (auto* b) { songArguments (b, { 1, 5, 20 }); });
BENCHMARK_CAPTURE (BM_NewSong, first, Kernel::first, asGenerated)->Apply ([] (auto* b) { songArguments (b, { 1, 5, 20 }); });
BENCHMARK (BM_NewSongFreshProcess)->Name ("BM_NewSong/freshProcess")->Arg (1)->Arg (5)->ArgName ("minutes")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (BM_FirstSongOfProcess)->Arg (1)->Arg (5)->ArgName ("minutes")->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (BM_RerenderAfterEdit, edit, asGenerated)->Apply ([] (auto* b) { songArguments (b, { 1, 5, 20 }); });
BENCHMARK_CAPTURE (BM_NewSong, warmStereo, Kernel::warm, stereo)->Apply ([] (auto* b) { songArguments (b, { 5, 20 }); });
BENCHMARK_CAPTURE (BM_NewSong, coldStereo, Kernel::cold, stereo)->Apply ([] (auto* b) { songArguments (b, { 5, 20 }); });
BENCHMARK_CAPTURE (BM_RerenderAfterEdit, editStereo, stereo)->Apply ([] (auto* b) { songArguments (b, { 5, 20 }); });
