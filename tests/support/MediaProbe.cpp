/*
 * Demuxes a file with FFmpeg and decodes it in the same pass, collecting the results per stream.
 * probeMedia first builds one summary and one decoder slot for each stream, at the same index,
 * then hands each packet to its stream's entry: hashed and listed first, decoded second.
 * receiveFrames empties a decoder after each accepted packet and once more after the final flush.
 * Damage found while decoding is counted, not thrown, so a partly broken file still gives a full
 * summary.
 */
#include "support/MediaProbe.h"

// FFmpeg's headers declare C functions; without this the linker would look for C++ names.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <limits>
#include <memory>

namespace testmedia
{
namespace
{
// The FFmpeg calls in these deleters take the pointer's address and set it to null; here that is
// the parameter, a copy. unique_ptr does not call a deleter for null.
struct InputCloser
{
    void operator() (AVFormatContext* context) const { avformat_close_input (&context); }
};

struct CodecFreer
{
    void operator() (AVCodecContext* context) const { avcodec_free_context (&context); }
};

struct PacketFreer
{
    void operator() (AVPacket* packet) const { av_packet_free (&packet); }
};

struct FrameFreer
{
    void operator() (AVFrame* frame) const { av_frame_free (&frame); }
};

using DecoderPtr = std::unique_ptr<AVCodecContext, CodecFreer>;

// The product wraps at 64 bits, as the hash intends. With size 0 no byte is read and the start
// value comes back.
uint64_t hashBytes (const uint8_t* data, int size)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (int i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

// One packet may yield no frame or several, so this reads until the decoder has nothing more to
// give.
void receiveFrames (AVCodecContext* decoder, AVFrame* frame, StreamSummary& stream)
{
    int result = 0;
    while ((result = avcodec_receive_frame (decoder, frame)) >= 0)
    {
        ++stream.decodedFrames;
        // nb_samples counts per channel: a stereo frame of 1024 adds 1024, not 2048.
        stream.decodedSamples += decoder->codec_type == AVMEDIA_TYPE_AUDIO ? frame->nb_samples : 0;

        // A damaged frame counts both as decoded and as an error.
        if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0)
            ++stream.decodeErrors;

        av_frame_unref (frame);
    }

    // EAGAIN means the decoder wants another packet and EOF that it is drained; both are normal
    // ends.
    if (result != AVERROR (EAGAIN) && result != AVERROR_EOF)
        ++stream.decodeErrors;
}
} // namespace

bool PacketSummary::operator== (const PacketSummary& other) const
{
    // NaN never equals itself, so two packets without a time need their own test. If just one is
    // NaN, the difference is NaN and the comparison fails.
    const auto sameTime = (std::isnan (seconds) && std::isnan (other.seconds)) || std::abs (seconds - other.seconds) < 1.0e-6;
    return size == other.size && dataHash == other.dataHash && sameTime && keyFrame == other.keyFrame;
}

MediaSummary probeMedia (const juce::File& file)
{
    MediaSummary summary;

    std::unique_ptr<AVFormatContext, InputCloser> input;
    {
        AVFormatContext* opened = nullptr;
        if (avformat_open_input (&opened, file.getFullPathName().toRawUTF8(), nullptr, nullptr) < 0)
            return summary;
        // Owned only from here: on failure avformat_open_input has already freed the context.
        input.reset (opened);
    }

    if (avformat_find_stream_info (input.get(), nullptr) < 0)
        return summary;

    summary.opened = true;
    summary.formatName = input->iformat->name;

    std::vector<DecoderPtr> decoders;
    for (unsigned int i = 0; i < input->nb_streams; ++i)
    {
        const auto* parameters = input->streams[i]->codecpar;
        StreamSummary stream;
        stream.type = av_get_media_type_string (parameters->codec_type);
        stream.codecName = avcodec_get_name (parameters->codec_id);
        stream.sampleRate = parameters->sample_rate;
        stream.channels = parameters->ch_layout.nb_channels;
        stream.width = parameters->width;
        stream.height = parameters->height;

        size_t matrixSize = 0;
        // The matrix is nine 32-bit values, 36 bytes; shorter side data is ignored.
        if (const auto* matrix = av_stream_get_side_data (input->streams[i], AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
            matrix != nullptr && matrixSize >= 9 * sizeof (int32_t))
        {
            const auto* values = reinterpret_cast<const int32_t*> (matrix);
            stream.displayMatrix.assign (values, values + 9);
        }

        summary.streams.push_back (stream);

        DecoderPtr decoder;
        if (const auto* codec = avcodec_find_decoder (parameters->codec_id))
        {
            decoder.reset (avcodec_alloc_context3 (codec));
            if (decoder != nullptr
                && (avcodec_parameters_to_context (decoder.get(), parameters) < 0
                    || avcodec_open2 (decoder.get(), codec, nullptr) < 0))
                decoder.reset();
        }

        // A stream without a usable decoder starts with one error; its packets are still listed,
        // and the null entry keeps both vectors in step.
        if (decoder == nullptr)
            ++summary.streams.back().decodeErrors;

        decoders.push_back (std::move (decoder));
    }

    const std::unique_ptr<AVPacket, PacketFreer> packet (av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> frame (av_frame_alloc());

    while (av_read_frame (input.get(), packet.get()) >= 0)
    {
        const auto index = static_cast<size_t> (packet->stream_index);
        auto& stream = summary.streams[index];
        const auto timeBase = input->streams[index]->time_base;
        // Times count from the stream's start: with start 1024, pts 2048 and a time base of
        // 1/44100, the packet is at 1024 / 44100 = 0.023 s. An unknown start counts as 0.
        const auto start = input->streams[index]->start_time != AV_NOPTS_VALUE ? input->streams[index]->start_time : 0;

        stream.packets.push_back ({ packet->size,
                                    hashBytes (packet->data, packet->size),
                                    packet->pts == AV_NOPTS_VALUE ? std::numeric_limits<double>::quiet_NaN()
                                                                  : static_cast<double> (packet->pts - start) * av_q2d (timeBase),
                                    (packet->flags & AV_PKT_FLAG_KEY) != 0 });

        if (auto* decoder = decoders[index].get())
        {
            if (avcodec_send_packet (decoder, packet.get()) < 0)
                ++stream.decodeErrors;
            else
                receiveFrames (decoder, frame.get(), stream);
        }

        // Releases the packet's data before the next read fills the same AVPacket.
        av_packet_unref (packet.get());
    }

    // A null packet tells the decoder that the input has ended. Decoders that reorder or delay
    // hold frames back, and without this the last ones would be missing from the counts.
    for (size_t i = 0; i < decoders.size(); ++i)
        if (auto* decoder = decoders[i].get(); decoder != nullptr && avcodec_send_packet (decoder, nullptr) >= 0)
            receiveFrames (decoder, frame.get(), summary.streams[i]);

    return summary;
}
} // namespace testmedia
