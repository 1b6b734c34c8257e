// Sound extraction and video export beside the ffmpeg command-line tool doing
// the same work on the same files: a 1080p H.264 MP4 with 48 kHz stereo AAC
// sound, and a 24-bit stereo 44100 Hz WAV of the same length as the music.
//
// These run only when VELMORA_BENCH_MEDIA is set (making the inputs takes a
// while); bench/media-vs-ffmpeg.sh sets it up. The inputs are made once into
// VELMORA_BENCH_MEDIA_DIR (default: a folder under the temporary folder),
// VELMORA_BENCH_MEDIA_SECONDS long (default 600). Times are wall-clock: the
// tool's work happens in a child process.

#include "services/media/AudioExtraction.h"
#include "services/media/VideoExport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{
std::string environment (const char* name, const std::string& fallback)
{
    const auto* value = std::getenv (name);
    return value != nullptr && *value != 0 ? value : fallback;
}

std::string shellQuoted (const std::string& path)
{
    // Each quote in the path is closed, escaped and opened again.
    std::string quoted = "'";

    for (const auto c : path)
        quoted += c == '\'' ? std::string ("'\\''") : std::string (1, c);

    return quoted + "'";
}

void run (const std::string& command)
{
    if (std::system (command.c_str()) != 0)
        throw std::runtime_error ("failed: " + command);
}

/** The benchmark's inputs, made on first use. */
struct Inputs
{
    std::string folder;
    std::string video;
    std::string music;

    static const Inputs& get()
    {
        static const Inputs inputs;
        return inputs;
    }

private:
    Inputs()
    {
        const auto seconds = environment ("VELMORA_BENCH_MEDIA_SECONDS", "600");
        folder = environment ("VELMORA_BENCH_MEDIA_DIR", environment ("TMPDIR", "/tmp") + "/velmora-media-bench");
        video = folder + "/video-" + seconds + "s.mp4";
        music = folder + "/music-" + seconds + "s.wav";

        run ("mkdir -p " + shellQuoted (folder));

        if (std::system (("test -s " + shellQuoted (video)).c_str()) != 0)
            run ("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1920x1080:r=25:d=" + seconds
                 + " -f lavfi -i sine=f=440:r=48000:d=" + seconds
                 + " -c:v libx264 -preset ultrafast -b:v 5M -maxrate 5M -bufsize 10M -pix_fmt yuv420p"
                   " -c:a aac -ac 2 -b:a 160k "
                 + shellQuoted (video));

        if (std::system (("test -s " + shellQuoted (music)).c_str()) != 0)
            run ("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=330:r=44100:d=" + seconds
                 + " -ac 2 -c:a pcm_s24le " + shellQuoted (music));
    }
};

void BM_ExtractAudioToWav (benchmark::State& state)
{
    const auto& inputs = Inputs::get();
    const auto output = inputs.folder + "/ours.wav";

    for (auto _ : state)
        extractAudioToWav (inputs.video.c_str(), output.c_str());
}

void BM_FfmpegToolExtract (benchmark::State& state)
{
    const auto& inputs = Inputs::get();
    const auto command = "ffmpeg -nostdin -v error -y -i " + shellQuoted (inputs.video)
                         + " -vn -ac 2 -ar 44100 -c:a pcm_s16le " + shellQuoted (inputs.folder + "/tool.wav");

    for (auto _ : state)
        run (command);
}

void BM_MergeVideoAndAudio (benchmark::State& state)
{
    const auto& inputs = Inputs::get();
    const auto output = inputs.folder + "/ours.mp4";

    for (auto _ : state)
    {
        const auto result = mergeVideoAndAudio (inputs.video.c_str(), inputs.music.c_str(), output.c_str(), {});
        if (! result.success)
            state.SkipWithError (result.message.c_str());
    }
}

void BM_FfmpegToolExport (benchmark::State& state)
{
    const auto& inputs = Inputs::get();
    const auto command = "ffmpeg -nostdin -v error -y -i " + shellQuoted (inputs.video) + " -i " + shellQuoted (inputs.music)
                         + " -map 0:v:0 -map 1:a:0 -c:v copy -c:a aac -b:a 128k " + shellQuoted (inputs.folder + "/tool.mp4");

    for (auto _ : state)
        run (command);
}

const bool registered = []
{
    if (std::getenv ("VELMORA_BENCH_MEDIA") == nullptr)
        return false;

    for (const auto& [name, function] : { std::pair { "Media/ExtractAudioToWav", &BM_ExtractAudioToWav },
                                          std::pair { "Media/FfmpegToolExtract", &BM_FfmpegToolExtract },
                                          std::pair { "Media/MergeVideoAndAudio", &BM_MergeVideoAndAudio },
                                          std::pair { "Media/FfmpegToolExport", &BM_FfmpegToolExport } })
        benchmark::RegisterBenchmark (name, function)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);

    return true;
}();
} // namespace
