// Picture decoding of a 1080p H.264 file (30 fps, 10 s, a key frame every
// 2 s, B-frames): decoding alone, decoding with conversion to images, seeks
// to scattered positions. Real-time playback of a 60-second 1080p clip
// through the component at 1280 x 720, as the editor shows it, counts the
// frames dropped (the goal is none) and measures the paint and the CPU use.
// The files are made once with the ffmpeg tool in the temporary folder;
// VELMORA_BENCH_VIDEO names another file for every benchmark instead.
// BM_VideoDecodeOnce decodes the file exactly once, for timing the whole
// process beside `ffmpeg -i FILE -an -f null -`.

#include "platform/video/LinuxVideoComponent.h"
#include "platform/video/VideoDecoder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace
{
juce::File benchVideo (int seconds = 10)
{
    if (const char* chosen = std::getenv ("VELMORA_BENCH_VIDEO"))
        return juce::File (juce::CharPointer_UTF8 (chosen));

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("velmora-bench-1080p-" + juce::String (seconds) + "s.mp4");
    if (file.existsAsFile())
        return file;

    juce::ChildProcess ffmpeg;
    const juce::StringArray command { "ffmpeg", "-nostdin", "-v", "error", "-y",
                                      "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=" + juce::String (seconds),
                                      "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p",
                                      "-threads", "3", file.getFullPathName() };
    if (! ffmpeg.start (command) || ! ffmpeg.waitForProcessToFinish (600000) || ffmpeg.getExitCode() != 0)
        file.deleteFile();

    return file;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
}

bool openOrSkip (benchmark::State& state, VideoDecoder& decoder)
{
    const auto file = benchVideo();
    if (const auto opened = decoder.open (file); opened.failed())
    {
        state.SkipWithError (("cannot open " + file.getFullPathName() + ": " + opened.getErrorMessage()).toRawUTF8());
        return false;
    }

    return true;
}

void decodeFile (benchmark::State& state, bool convert)
{
    int64_t frames = 0;
    for (auto _ : state)
    {
        VideoDecoder decoder;
        if (! openOrSkip (state, decoder))
            return;

        while (decoder.nextFrame())
        {
            if (convert)
                benchmark::DoNotOptimize (decoder.getFrameImage());
            ++frames;
        }
    }

    state.SetItemsProcessed (frames);
    state.counters["fps"] = benchmark::Counter (static_cast<double> (frames), benchmark::Counter::kIsRate);
}

void BM_VideoDecode (benchmark::State& state) { decodeFile (state, false); }
void BM_VideoDecodeAndConvert (benchmark::State& state) { decodeFile (state, true); }

void BM_VideoDecodeOnce (benchmark::State& state) { decodeFile (state, false); }

void BM_VideoSeek (benchmark::State& state)
{
    VideoDecoder decoder;
    if (! openOrSkip (state, decoder))
        return;

    std::mt19937 random (42);
    std::uniform_real_distribution<double> position (0.0, decoder.getDuration());

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (decoder.seek (position (random)));
        benchmark::DoNotOptimize (decoder.getFrameImage());
    }
}

void BM_VideoPlayRealTime (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = benchVideo (60);

    for (auto _ : state)
    {
        LinuxVideoComponent video;
        video.setSize (1280, 720);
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
        juce::Image screen (juce::Image::ARGB, 1280, 720, false);
        juce::Image lastPainted;
        double paintSeconds = 0.0, longestPaint = 0.0;
        int paints = 0;

        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        video.play();

        while (! stopped)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (4);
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
        state.counters["presented"] = video.getPresentedFrameCount();
        state.counters["dropped"] = video.getDroppedFrameCount();
        state.counters["dropped_decoding_late"] = video.getSkippedLateFrameCount();
        state.counters["cpu_per_wall"] = (processCpuSeconds() - cpuBefore) / wallSeconds;
        state.counters["wall_s"] = wallSeconds;
        state.counters["paint_ms"] = paints > 0 ? 1000.0 * paintSeconds / paints : 0.0;
        state.counters["paint_max_ms"] = 1000.0 * longestPaint;
    }
}
} // namespace

BENCHMARK (BM_VideoDecode)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (BM_VideoDecodeAndConvert)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (BM_VideoDecodeOnce)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (BM_VideoSeek)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (40);
BENCHMARK (BM_VideoPlayRealTime)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
