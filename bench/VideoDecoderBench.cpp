// Picture decoding of H.264 and HEVC files of 1080p and 4K at 30 fps (a key
// frame every 2 s, B-frames; the 4K clips with a little moving grain, so
// their bit rate, "mbps", is nearer a camera's):
// - BM_VideoDecode/<clip>: decoding alone, in frames per second ("fps"), with
//   the threads FFmpeg decodes with ("decodeThreads") and whether they decode
//   frames side by side ("frameThreads" 1).
// - BM_VideoDecodeAndConvert/<clip>: decoding and conversion to the images
//   the player shows (1920 x 1080 at most, so 4K is scaled down), in fps.
// - BM_VideoConvert/<clip>/threads: the conversion of one decoded frame to a
//   1920 x 1080 image alone, on 1 thread and on the default number, in ms
//   per frame, to see that the scaler is not what limits the frame rate.
// - BM_VideoSeek: seeks to scattered positions of the 1080p clip.
// - BM_VideoPlayRealTime/<case>: real-time playback through the player's
//   component, as the editor shows it: "presented" and "dropped" frames of
//   "frames" in the clip, "dropped_decoding_late" (the frames the decode
//   thread skipped because it had fallen behind the clock; the rest were
//   replaced in the queue before they were shown), the mean and longest
//   paint, the longest round of the message thread's loop (a few ms of
//   messages and a paint; "loop_round_max_ms"; of it, the time the thread
//   ran, "..._running_ms", and waited in the run queue, "..._waiting_ms"),
//   the CPU the process used per second of wall time, and the time the
//   hypervisor gave this guest's processors to others meanwhile
//   ("stolen_ms", summed over them; 0 on a machine of its own). The goal
//   is none dropped: 60 s of 1080p into 1280 x 720 (the editor's picture),
//   20 s of 4K H.264 and 10 s of 4K HEVC into 1920 x 1080. Play is pressed
//   once the player has decoded ahead ("ahead_ms" after loading), as it has
//   when a user presses it; the "at_once" cases press it straight after
//   loading, when every frame of the first moments is still to decode.
//
// The files are made once with the ffmpeg tool into a cache folder,
// $VELMORA_BENCH_VIDEO_DIR or else ~/.cache/velmora-bench (4K takes a minute
// or two to make); VELMORA_BENCH_VIDEO names another file for every
// benchmark instead. BM_VideoDecodeOnce decodes the 1080p clip exactly once,
// for timing the whole process beside `ffmpeg -i FILE -an -f null -`.
//
// Run one group alone, from a release build:
//   scripts/build.sh --release velmora_bench
//   build-release/bench/velmora_bench --benchmark_filter='BM_Video(Decode|DecodeAndConvert|Convert)/'
//   build-release/bench/velmora_bench --benchmark_filter='BM_VideoPlayRealTime/4K'
// and the 1080p playback five times idle and beside stress-ng:
//   bench/playback-under-load.sh

#include "platform/video/LinuxVideoComponent.h"
#include "platform/video/VideoDecoder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace juce
{
// The framework's wait for and handling of one message on Linux, which its
// own message loop repeats; not in its public headers.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** A generated clip of the bench. */
struct Clip
{
    const char* name;
    int width, height, seconds;
    const char* codec; // "h264" or "hevc"
    bool grain;
};

constexpr Clip hd1080 { "1080p-h264-10s", 1920, 1080, 10, "h264", false };
constexpr Clip hd1080Minute { "1080p-h264-60s", 1920, 1080, 60, "h264", false };
constexpr Clip uhd { "2160p-h264-20s-grain", 3840, 2160, 20, "h264", true };
constexpr Clip uhdHevc { "2160p-hevc-10s-grain", 3840, 2160, 10, "hevc", true };

juce::File cacheFolder()
{
    if (const char* chosen = std::getenv ("VELMORA_BENCH_VIDEO_DIR"))
        return juce::File (juce::CharPointer_UTF8 (chosen));

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache/velmora-bench");
}

/** The clip's file, made with ffmpeg the first time; a file that does not
    exist when ffmpeg failed. */
juce::File clipFile (const Clip& clip)
{
    if (const char* chosen = std::getenv ("VELMORA_BENCH_VIDEO"))
        return juce::File (juce::CharPointer_UTF8 (chosen));

    const auto folder = cacheFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile (juce::String (clip.name) + ".mp4");
    if (file.existsAsFile())
        return file;

    // Written beside and renamed, so an interrupted run leaves no half file.
    const auto partial = file.getSiblingFile (file.getFileNameWithoutExtension() + ".partial.mp4");
    const auto source = "testsrc2=s=" + juce::String (clip.width) + "x" + juce::String (clip.height)
                      + ":r=30:d=" + juce::String (clip.seconds) + (clip.grain ? ",noise=alls=6:allf=t" : "");

    juce::StringArray command { "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", source };
    if (juce::String (clip.codec) == "hevc")
        command.addArray ({ "-c:v", "libx265", "-preset", "ultrafast", "-crf", "24", "-x265-params", "log-level=error:keyint=60:pools=3" });
    else
        command.addArray ({ "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-threads", "3" });
    command.addArray ({ "-pix_fmt", "yuv420p", partial.getFullPathName() });

    juce::ChildProcess ffmpeg;
    if (ffmpeg.start (command) && ffmpeg.waitForProcessToFinish (1800000) && ffmpeg.getExitCode() == 0)
        partial.moveFileTo (file);
    else
        partial.deleteFile();

    return file;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
}

/** The calling thread's time on a processor and waiting in the run queue,
    in ms, as the kernel counts them (/proc/thread-self/schedstat). */
struct ThreadSchedule
{
    double runningMs = 0.0, waitingMs = 0.0;

    static ThreadSchedule now()
    {
        ThreadSchedule schedule;
        if (auto* file = std::fopen ("/proc/thread-self/schedstat", "r"))
        {
            unsigned long long running = 0, waiting = 0;
            if (std::fscanf (file, "%llu %llu", &running, &waiting) == 2)
                schedule = { static_cast<double> (running) * 1.0e-6, static_cast<double> (waiting) * 1.0e-6 };
            std::fclose (file);
        }
        return schedule;
    }
};

/** Time the machine's hypervisor ran something else on the processors of
    this guest, summed over them, in ms (the "steal" of /proc/stat). */
double stolenMs()
{
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (auto* file = std::fopen ("/proc/stat", "r"))
    {
        if (std::fscanf (file, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle, &iowait, &irq, &softirq, &steal) != 8)
            steal = 0;
        std::fclose (file);
    }
    return static_cast<double> (steal) * 1000.0 / static_cast<double> (sysconf (_SC_CLK_TCK));
}

bool openOrSkip (benchmark::State& state, VideoDecoder& decoder, const Clip& clip)
{
    const auto file = clipFile (clip);
    if (const auto opened = decoder.open (file); opened.failed())
    {
        state.SkipWithError (("cannot open " + file.getFullPathName() + ": " + opened.getErrorMessage()).toRawUTF8());
        return false;
    }

    return true;
}

void reportThreads (benchmark::State& state, const VideoDecoder& decoder, const Clip& clip)
{
    state.counters["mbps"] = static_cast<double> (clipFile (clip).getSize()) * 8.0e-6 / clip.seconds;
    state.counters["decodeThreads"] = decoder.getDecodingThreadCount();
    state.counters["frameThreads"] = decoder.decodesFramesInParallel() ? 1 : 0;
    state.counters["convertThreads"] = decoder.getConversionThreads();
}

void decodeFile (benchmark::State& state, const Clip& clip, bool convert)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        VideoDecoder decoder;
        if (! openOrSkip (state, decoder, clip))
            return;

        while (decoder.nextFrame())
        {
            if (convert)
                benchmark::DoNotOptimize (decoder.getFrameImage());
            ++frames;
        }

        reportThreads (state, decoder, clip);
    }

    state.SetItemsProcessed (frames);
    state.counters["fps"] = benchmark::Counter (static_cast<double> (frames), benchmark::Counter::kIsRate);
}

void BM_VideoDecode (benchmark::State& state, Clip clip) { decodeFile (state, clip, false); }
void BM_VideoDecodeAndConvert (benchmark::State& state, Clip clip) { decodeFile (state, clip, true); }
void BM_VideoDecodeOnce (benchmark::State& state) { decodeFile (state, hd1080, false); }

/** Converts the same decoded frame again and again: the scaler alone. The
    argument is the number of threads, 0 for the decoder's default. */
void BM_VideoConvert (benchmark::State& state, Clip clip)
{
    VideoDecoder decoder;
    decoder.setImageFormat (juce::Image::RGB);
    decoder.setImageSize ({ 1920, 1080 });
    if (! openOrSkip (state, decoder, clip) || ! decoder.nextFrame())
        return;

    if (state.range (0) > 0)
        decoder.setConversionThreads (static_cast<int> (state.range (0)));

    for (auto _ : state)
        benchmark::DoNotOptimize (decoder.getFrameImage());

    reportThreads (state, decoder, clip);
}

void BM_VideoSeek (benchmark::State& state)
{
    VideoDecoder decoder;
    if (! openOrSkip (state, decoder, hd1080))
        return;

    std::mt19937 random (42);
    std::uniform_real_distribution<double> position (0.0, decoder.getDuration());

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (decoder.seek (position (random)));
        benchmark::DoNotOptimize (decoder.getFrameImage());
    }
}

enum class Start
{
    decodedAhead,
    atOnce
};

void BM_VideoPlayRealTime (benchmark::State& state, Clip clip, juce::Rectangle<int> bounds, Start start)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = clipFile (clip);

    for (auto _ : state)
    {
        LinuxVideoComponent video;
        video.setSize (bounds.getWidth(), bounds.getHeight());
        bool stopped = false;
        video.onPlaybackStopped = [&stopped] { stopped = true; };

        if (const auto loaded = video.load (juce::URL (file)); loaded.failed())
        {
            state.SkipWithError (loaded.getErrorMessage().toRawUTF8());
            return;
        }

        // Painting each new picture into an offscreen image stands in for
        // the window's repaint; the window's own image is ARGB where the X
        // server shares memory with the program, as it usually does.
        juce::Image screen (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false);
        juce::Image lastPainted;
        double paintSeconds = 0.0, longestPaint = 0.0;
        int paints = 0;

        // A user presses play on a video loaded a while ago, whose next
        // frames are decoded; "at once" starts the clock with none ahead.
        const auto loadedAt = juce::Time::getMillisecondCounterHiRes();
        while (start == Start::decodedAhead && ! video.isDecodedAhead() && juce::Time::getMillisecondCounterHiRes() - loadedAt < 30000.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        state.counters["ahead_ms"] = juce::Time::getMillisecondCounterHiRes() - loadedAt;

        const auto cpuBefore = processCpuSeconds();
        const auto stolenBefore = stolenMs();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        video.play();

        // The longest the message thread's loop took to come round once the
        // first picture was painted (whose paint pays for first touches).
        // Of the longest round, the time the thread ran and the time it
        // waited in the run queue; the rest it slept or was blocked.
        double lastRound = 0.0, longestRound = 0.0;
        ThreadSchedule lastSchedule, longestRoundSchedule;

        while (! stopped)
        {
            const auto roundStart = juce::Time::getMillisecondCounterHiRes();
            const auto schedule = ThreadSchedule::now();

            if (paints > 1 && roundStart - lastRound > longestRound)
            {
                longestRound = roundStart - lastRound;
                longestRoundSchedule = { schedule.runningMs - lastSchedule.runningMs, schedule.waitingMs - lastSchedule.waitingMs };
            }

            lastRound = roundStart;
            lastSchedule = schedule;

            // As the program's own loop does: sleep until the next message
            // (the player's 5 ms timer brings one at least), handle it, and
            // paint a new picture. (runDispatchLoopUntil instead polls every
            // millisecond, which keeps the thread runnable nearly all the time
            // and, beside many busy processes, at the back of the run queue.)
            juce::dispatchNextMessageOnSystemQueue (false);

            if (video.getCurrentFrame() != lastPainted)
            {
                lastPainted = video.getCurrentFrame();
                const auto paintStart = juce::Time::getMillisecondCounterHiRes();
                {
                    juce::Graphics g (screen);
                    video.paintEntireComponent (g, false);
                }
                const auto paintTime = (juce::Time::getMillisecondCounterHiRes() - paintStart) * 0.001;
                paintSeconds += paintTime;
                longestPaint = std::max (longestPaint, paintTime);
                ++paints;
            }
        }

        const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 0.001;
        state.counters["frames"] = clip.seconds * 30;
        state.counters["presented"] = video.getPresentedFrameCount();
        state.counters["dropped"] = video.getDroppedFrameCount();
        state.counters["dropped_decoding_late"] = video.getSkippedLateFrameCount();
        state.counters["cpu_per_wall"] = (processCpuSeconds() - cpuBefore) / wallSeconds;
        state.counters["wall_s"] = wallSeconds;
        state.counters["paint_ms"] = paints > 0 ? 1000.0 * paintSeconds / paints : 0.0;
        state.counters["paint_max_ms"] = 1000.0 * longestPaint;
        state.counters["loop_round_max_ms"] = longestRound;
        state.counters["loop_round_max_running_ms"] = longestRoundSchedule.runningMs;
        state.counters["loop_round_max_waiting_ms"] = longestRoundSchedule.waitingMs;
        state.counters["stolen_ms"] = stolenMs() - stolenBefore;
    }
}

void perClip (benchmark::internal::Benchmark* b)
{
    b->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
}
} // namespace

BENCHMARK_CAPTURE (BM_VideoDecode, 1080p_h264, hd1080)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoDecode, 4K_h264, uhd)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoDecode, 4K_hevc, uhdHevc)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoDecodeAndConvert, 1080p_h264, hd1080)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoDecodeAndConvert, 4K_h264, uhd)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoDecodeAndConvert, 4K_hevc, uhdHevc)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoConvert, 1080p, hd1080)->Arg (1)->Arg (0)->ArgName ("threads")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE (BM_VideoConvert, 4K, uhd)->Arg (1)->Arg (0)->ArgName ("threads")->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_VideoDecodeOnce)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (BM_VideoSeek)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (40);
BENCHMARK_CAPTURE (BM_VideoPlayRealTime, 1080p_into_720p, hd1080Minute, juce::Rectangle<int> (1280, 720), Start::decodedAhead)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoPlayRealTime, 1080p_into_720p_at_once, hd1080, juce::Rectangle<int> (1280, 720), Start::atOnce)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoPlayRealTime, 4K_h264_into_1080p, uhd, juce::Rectangle<int> (1920, 1080), Start::decodedAhead)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoPlayRealTime, 4K_h264_into_1080p_at_once, uhd, juce::Rectangle<int> (1920, 1080), Start::atOnce)->Apply (perClip);
BENCHMARK_CAPTURE (BM_VideoPlayRealTime, 4K_hevc_into_1080p, uhdHevc, juce::Rectangle<int> (1920, 1080), Start::decodedAhead)->Apply (perClip);
