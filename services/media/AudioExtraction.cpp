/*
 * Decodes one audio stream of an input file through FFmpeg and writes it as 16-bit stereo PCM
 * behind a WAV header. Data flows packet by packet: the demuxer feeds the decoder, each decoded
 * frame goes through the resampler, and the result is appended to the output stream. The header
 * comes last, because its sizes depend on the number of bytes written, so zeros hold its place
 * until then. Failures are thrown as exceptions, and the handles and the output guard clean up
 * while the stack unwinds.
 */
#include "AudioExtraction.h"

#include "platform/ffmpeg/FfmpegHandles.h"
#include "platform/ffmpeg/FfmpegLibraries.h"
#include "platform/files/SameFile.h"
#include "platform/files/UserFolders.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <limits>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
constexpr int outputRate = 44100;
constexpr int outputChannels = 2;
constexpr int bytesPerFrame = outputChannels * 2;
constexpr int headerSize = 44;

[[noreturn]] void fail (const char* message)
{
    // The exception copies the text, so a caller may pass a pointer into a temporary string.
    throw std::runtime_error (message);
}

// Uses lstat, so a link is judged and later unlinked itself while its target stays. Directories,
// devices and missing paths give false and are left alone.
bool isRegularFileOrLink (const char* path)
{
    struct stat info {};
    return ::lstat (path, &info) == 0 && (S_ISREG (info.st_mode) || S_ISLNK (info.st_mode));
}

// Lowest byte first, whatever the machine's own byte order: 44100 (0xAC44) in 4 bytes becomes 44
// AC 00 00.
void putLittleEndian (uint8_t* destination, uint32_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        destination[i] = static_cast<uint8_t> (value >> (8 * i));
}

std::array<uint8_t, headerSize> makeWavHeader (uint64_t dataSize)
{
    const auto size = static_cast<uint32_t> (dataSize);
    std::array<uint8_t, headerSize> header {};
    auto* h = header.data();

    std::memcpy (h, "RIFF", 4);
    // The RIFF size counts everything after its own first 8 bytes: 44 - 8 = 36 header bytes plus
    // the samples. One second of sound, 176400 bytes, gives 176436.
    putLittleEndian (h + 4, size + 36, 4);
    std::memcpy (h + 8, "WAVEfmt ", 8);
    putLittleEndian (h + 16, 16, 4);
    putLittleEndian (h + 20, 1, 2);
    putLittleEndian (h + 22, outputChannels, 2);
    putLittleEndian (h + 24, outputRate, 4);
    putLittleEndian (h + 28, outputRate * bytesPerFrame, 4);
    putLittleEndian (h + 32, bytesPerFrame, 2);
    putLittleEndian (h + 34, 16, 2);
    std::memcpy (h + 36, "data", 4);
    putLittleEndian (h + 40, size, 4);
    return header;
}

/** Removes the output file when the extraction does not reach its end. */
class PartialOutputRemover
{
public:
    // Keeps the pointer, not a copy, so the text must outlive this object.
    explicit PartialOutputRemover (const char* pathToRemove) : path (pathToRemove) {}

    ~PartialOutputRemover()
    {
        if (! finished && isRegularFileOrLink (path))
            ::unlink (path);
    }

    PartialOutputRemover (const PartialOutputRemover&) = delete;
    PartialOutputRemover& operator= (const PartialOutputRemover&) = delete;

    void keep() { finished = true; }

private:
    const char* path;
    bool finished = false;
};
} // namespace

void extractAudioToWav (const char* inputPath, const char* outputPath)
{
    // Must come before the unlink below, which would otherwise delete the input.
    if (platform::isSameFile (inputPath, outputPath))
        fail ("Failed to open output file.");

    // An earlier file at the output would otherwise survive a failed
    // extraction and be taken for the new input's sound.
    if (isRegularFileOrLink (outputPath))
        ::unlink (outputPath);

    // FFmpeg would wait forever on a named pipe and read a device without end.
    if (! platform::fileExists (inputPath))
        fail ("Failed to open input file.");

    // Has to succeed before the first FFmpeg call below.
    if (const auto missing = ffmpeg::loadLibraries(); ! missing.empty())
        fail (("Could not load FFmpeg: " + missing).c_str());

    ffmpeg::InputPtr input;
    {
        // FFmpeg frees the context itself when opening fails, so the owning handle takes it only
        // after success.
        AVFormatContext* opened = nullptr;
        if (avformat_open_input (&opened, inputPath, nullptr, nullptr) < 0)
            fail ("Failed to open input file.");
        input.reset (opened);
    }

    if (avformat_find_stream_info (input.get(), nullptr) < 0)
        fail ("Failed to read stream info.");

    const AVCodec* codec = nullptr;
    const auto streamIndex = av_find_best_stream (input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    // A sound track this FFmpeg cannot decode is not the same as none.
    if (streamIndex == AVERROR_DECODER_NOT_FOUND)
        fail ("No decoder for the audio stream.");

    if (streamIndex < 0 || codec == nullptr)
        fail ("No audio stream found.");

    ffmpeg::CodecContextPtr decoder (avcodec_alloc_context3 (codec));
    if (decoder == nullptr
        || avcodec_parameters_to_context (decoder.get(), input->streams[streamIndex]->codecpar) < 0
        || avcodec_open2 (decoder.get(), codec, nullptr) < 0)
        fail ("Failed to open audio decoder.");

    // Serves both as the resampler's input rate and as the unit in which its delay is asked for,
    // so the two must agree.
    const auto inputRate = decoder->sample_rate;

    ffmpeg::ScopedChannelLayout outputLayout;
    av_channel_layout_default (&outputLayout.layout, outputChannels);

    ffmpeg::ResamplerPtr resampler (swr_alloc());
    if (resampler == nullptr
        || av_opt_set_chlayout (resampler.get(), "in_chlayout", &decoder->ch_layout, 0) < 0
        || av_opt_set_chlayout (resampler.get(), "out_chlayout", &outputLayout.layout, 0) < 0
        || av_opt_set_int (resampler.get(), "in_sample_rate", inputRate, 0) < 0
        || av_opt_set_int (resampler.get(), "out_sample_rate", outputRate, 0) < 0
        || av_opt_set_sample_fmt (resampler.get(), "in_sample_fmt", decoder->sample_fmt, 0) < 0
        || av_opt_set_sample_fmt (resampler.get(), "out_sample_fmt", AV_SAMPLE_FMT_S16, 0) < 0
        || swr_init (resampler.get()) < 0)
        fail ("Failed to initialize resampler.");

    // Declared before the stream so that it is destroyed after it: on a throw the file is closed
    // first, then removed.
    PartialOutputRemover remover (outputPath);
    std::ofstream output (outputPath, std::ios::binary | std::ios::trunc);
    if (! output.is_open() || ! output.good())
        fail ("Failed to open output file.");

    // Reserves exactly the header's 44 bytes, so that the samples start at their final offset.
    const std::array<char, headerSize> placeholder {};
    output.write (placeholder.data(), headerSize);

    const ffmpeg::PacketPtr packet (av_packet_alloc());
    const ffmpeg::FramePtr frame (av_frame_alloc());
    if (packet == nullptr || frame == nullptr)
        fail ("Failed to allocate memory.");

    std::vector<uint8_t> converted;
    uint64_t dataSize = 0;

    const auto convertFrame = [&]
    {
        // Room for the samples the resampler still holds plus this frame's, rounded up: with no
        // delay, 1024 samples at 48000 Hz make 940.8, so 941.
        const auto capacity = av_rescale_rnd (swr_get_delay (resampler.get(), inputRate) + frame->nb_samples,
                                              outputRate, inputRate, AV_ROUND_UP);
        // Keeps the byte count, 4 per frame, within an int, which also makes the cast of capacity
        // below lossless.
        if (capacity < 0 || capacity > std::numeric_limits<int>::max() / bytesPerFrame)
            fail ("Failed to convert audio.");

        converted.resize (static_cast<size_t> (capacity) * bytesPerFrame);
        // Taken after the resize, which may move the buffer. One pointer is enough because the
        // output format is interleaved.
        auto* destination = converted.data();
        const auto count = swr_convert (resampler.get(), &destination, static_cast<int> (capacity),
                                        const_cast<const uint8_t**> (frame->extended_data), frame->nb_samples);
        if (count < 0)
            fail ("Failed to convert audio.");

        // Zero is no error: the resampler may hold back its input until more arrives.
        if (count > 0)
        {
            // Alignment 1 means no padding, so 941 frames give 3764 bytes and the samples stay
            // contiguous in the file.
            const auto size = av_samples_get_buffer_size (nullptr, outputChannels, count, AV_SAMPLE_FMT_S16, 1);
            if (size < 0)
                fail ("Failed to convert audio.");

            output.write (reinterpret_cast<const char*> (destination), size);
            dataSize += static_cast<uint64_t> (size);
        }
    };

    while (av_read_frame (input.get(), packet.get()) >= 0)
    {
        // A packet the decoder refuses is skipped, like one of another stream.
        if (packet->stream_index == streamIndex && avcodec_send_packet (decoder.get(), packet.get()) == 0)
        {
            // One packet can yield several frames, or none yet. Emptying the decoder here lets it
            // accept the next packet.
            while (avcodec_receive_frame (decoder.get(), frame.get()) == 0)
            {
                convertFrame();
                av_frame_unref (frame.get());
            }
        }

        // Releases the packet's data on every pass, including packets of other streams and refused
        // ones.
        av_packet_unref (packet.get());
    }

    // Written over the placeholder once dataSize is final; both are 44 bytes, so no sample is
    // touched.
    const auto header = makeWavHeader (dataSize);
    output.seekp (0);
    output.write (reinterpret_cast<const char*> (header.data()), headerSize);
    output.close();

    // Stream errors stick, so this one check after closing covers the earlier writes, the seek and
    // the final flush.
    if (output.fail())
        fail ("Failed to write output file.");

    // Reached only with a complete file; any earlier exit by exception leaves the guard armed.
    remover.keep();
}
