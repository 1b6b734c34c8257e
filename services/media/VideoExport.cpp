#include "VideoExport.h"

#include "platform/ffmpeg/FfmpegHandles.h"
#include "platform/ffmpeg/FfmpegLibraries.h"
#include "platform/ffmpeg/StatedLength.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/UserFolders.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace
{
constexpr int64_t aacBitRate = 128000;
constexpr int resamplerDrainChunk = 4096;
constexpr const char* outputFailure = "Could not open output file";

// Progress stays below this until the trailer is written, so that only the
// finished file is ever reported as 1.
constexpr double lastProgressBeforeTrailer = 0.99;

/** Every FFmpeg object of one export; each is null until acquired and is
    released, whatever way the export ends, in this order. */
struct MergeResources
{
    MergeResources() = default;

    ~MergeResources()
    {
        av_packet_free (&packet);
        av_frame_free (&decFrame);
        av_frame_free (&swrFrame);
        av_frame_free (&encFrame);
        av_frame_free (&finalFrame);

        if (fifo != nullptr)
            av_audio_fifo_free (fifo);

        swr_free (&resampler);
        avcodec_free_context (&decoder);
        avcodec_free_context (&encoder);
        avformat_close_input (&videoInput);
        avformat_close_input (&audioInput);

        if (output != nullptr)
        {
            if ((output->oformat->flags & AVFMT_NOFILE) == 0 && output->pb != nullptr)
                avio_closep (&output->pb);

            avformat_free_context (output);
        }
    }

    MergeResources (const MergeResources&) = delete;
    MergeResources& operator= (const MergeResources&) = delete;

    AVPacket* packet = nullptr;
    AVFormatContext* videoInput = nullptr;
    AVFormatContext* audioInput = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecContext* decoder = nullptr;
    AVCodecContext* encoder = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* decFrame = nullptr;
    AVFrame* swrFrame = nullptr;
    AVFrame* encFrame = nullptr;
    AVFrame* finalFrame = nullptr;
};

/** Ends the export with its message; caught only by mergeVideoAndAudio, so
    anything else thrown (by the progress callback) passes through. */
struct MergeFailure
{
    std::string message;
};

[[noreturn]] void fail (std::string message)
{
    throw MergeFailure { std::move (message) };
}

/** The messages of one stage of the audio path; the same failures are told
    apart by the stage they happen in. */
struct StageMessages
{
    const char* allocateResampledFrame;
    const char* convert;
    const char* fifoWrite;
    const char* fifoRead;
    const char* sendFrame;
    const char* writePacket;
    const char* receivePacket;
};

constexpr StageMessages mainStage {
    "Could not allocate swr_frame buffer",
    "Error while converting audio",
    "av_audio_fifo_write wrote fewer samples than expected",
    "Error reading from FIFO",
    "Error sending frame to encoder",
    "Error while writing audio packet",
    "Error receiving packet from encoder",
};

constexpr StageMessages decoderFlushStage {
    "Could not allocate swr_frame buffer",
    "Error while converting audio (flush)",
    "av_audio_fifo_write wrote fewer samples than expected (flush)\n",
    "Error reading from FIFO (flush)",
    "Error sending frame to encoder (flush)",
    "Error writing audio packet (flush)",
    "Error receiving packet from encoder (flush)",
};

constexpr StageMessages resamplerDrainStage {
    "Could not allocate swr_frame buffer (drain)",
    "Error while draining resampler",
    "av_audio_fifo_write wrote fewer samples than expected (drain)\n",
    "Error reading from FIFO during drain",
    "Error sending frame to encoder during drain",
    "Error while writing audio packet (drain)",
    "Error receiving packet from encoder during drain",
};

/** Codecs the usual players read from an MP4 file. The container takes
    more (Motion JPEG, MPEG-2, PNG), but many players refuse those. */
bool isWidelyPlayedInMp4 (AVCodecID codec)
{
    constexpr AVCodecID played[] = { AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_MPEG4, AV_CODEC_ID_AV1, AV_CODEC_ID_VP9 };
    return std::find (std::begin (played), std::end (played), codec) != std::end (played);
}

std::string codecLabel (AVCodecID codec)
{
    const auto* descriptor = avcodec_descriptor_get (codec);
    if (descriptor == nullptr)
        return "of an unknown kind";

    // "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10" reads as "H.264".
    const std::string name = descriptor->long_name != nullptr ? descriptor->long_name : descriptor->name;
    return name.substr (0, std::min (name.find (" / "), name.find (" (")));
}

const AVStream* firstStreamOfType (const AVFormatContext* context, AVMediaType type)
{
    for (unsigned int i = 0; i < context->nb_streams; ++i)
        if (context->streams[i]->codecpar->codec_type == type)
            return context->streams[i];

    return nullptr;
}

int chooseSampleRate (const AVCodec* codec, int decoderRate)
{
    if (codec->supported_samplerates == nullptr)
        return decoderRate != 0 ? decoderRate : 48000;

    for (auto* rate = codec->supported_samplerates; *rate != 0; ++rate)
        if (*rate == decoderRate)
            return decoderRate;

    return codec->supported_samplerates[0];
}

AVSampleFormat chooseSampleFormat (const AVCodec* codec)
{
    if (codec->sample_fmts == nullptr || codec->sample_fmts[0] == AV_SAMPLE_FMT_NONE)
        return AV_SAMPLE_FMT_FLTP;

    for (auto* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
        if (*format == AV_SAMPLE_FMT_FLTP)
            return AV_SAMPLE_FMT_FLTP;

    return codec->sample_fmts[0];
}

/** One export: the steps share the resources and the stream choices. */
class VideoMerger
{
public:
    /** The new file goes into a temporary that `output` holds once the
        export gets that far; it outlives the merger, so the file is closed
        before the caller puts it in place. */
    VideoMerger (const char* video, const char* audio, const char* out,
                 std::optional<FileReplacement>& output, std::function<void (double)> callback)
        : videoPath (video), audioPath (audio), outputPath (out), replacement (output), progress (std::move (callback))
    {
    }

    void run()
    {
        setUp();
        copyAndEncode();
        finish();
    }

private:
    //==============================================================================
    void setUp()
    {
        if ((res.packet = av_packet_alloc()) == nullptr)
            fail ("Could not allocate packet");

        // FFmpeg would wait forever on a named pipe and read a device
        // without end; only regular files are media here.
        if (! platform::fileExists (videoPath) || avformat_open_input (&res.videoInput, videoPath, nullptr, nullptr) < 0)
            fail ("Could not open input video");

        if (avformat_find_stream_info (res.videoInput, nullptr) < 0)
            fail ("Failed to find video stream info");

        if (! platform::fileExists (audioPath) || avformat_open_input (&res.audioInput, audioPath, nullptr, nullptr) < 0)
            fail ("Could not open input audio");

        if (avformat_find_stream_info (res.audioInput, nullptr) < 0)
            fail ("Failed to find audio stream info");

        if ((videoStream = firstStreamOfType (res.videoInput, AVMEDIA_TYPE_VIDEO)) == nullptr)
            fail ("No video stream in input video");

        if ((audioStream = firstStreamOfType (res.audioInput, AVMEDIA_TYPE_AUDIO)) == nullptr)
            fail ("No audio stream in input audio");

        if (res.videoInput->duration != AV_NOPTS_VALUE)
            duration = static_cast<double> (res.videoInput->duration) / AV_TIME_BASE;
        else if (videoStream->duration > 0)
            duration = static_cast<double> (videoStream->duration) * av_q2d (videoStream->time_base);

        if (avformat_alloc_output_context2 (&res.output, nullptr, nullptr, outputPath) < 0 || res.output == nullptr)
            fail ("Could not create output context");

        if ((outputVideo = avformat_new_stream (res.output, nullptr)) == nullptr)
            fail ("Failed allocating output video stream");

        if (avcodec_parameters_copy (outputVideo->codecpar, videoStream->codecpar) < 0)
            fail ("Failed to copy video codec parameters");

        outputVideo->codecpar->codec_tag = 0;
        outputVideo->time_base = videoStream->time_base;
        checkContainerTakesPicture();
        copyPictureSideData();

        openDecoder();
        openEncoder();

        if ((outputAudio = avformat_new_stream (res.output, nullptr)) == nullptr)
            fail ("Failed allocating output audio stream");

        if (avcodec_parameters_from_context (outputAudio->codecpar, res.encoder) < 0)
            fail ("Failed to copy encoder params to output audio stream");

        outputAudio->time_base = res.encoder->time_base;

        openOutputFile();

        if (avformat_write_header (res.output, nullptr) < 0)
            fail ("Error writing header");

        if (swr_alloc_set_opts2 (&res.resampler,
                                 &res.encoder->ch_layout, res.encoder->sample_fmt, res.encoder->sample_rate,
                                 &sourceLayout.layout, res.decoder->sample_fmt, res.decoder->sample_rate,
                                 0, nullptr)
            < 0)
            fail ("Failed to allocate resampler (swr_alloc_set_opts2)");

        if (swr_init (res.resampler) < 0)
            fail ("Failed to initialize resampler");

        if ((res.decFrame = av_frame_alloc()) == nullptr)
            fail ("Failed to allocate dec_frame");

        if ((res.swrFrame = av_frame_alloc()) == nullptr)
            fail ("Failed to allocate swr_frame");

        if ((res.encFrame = av_frame_alloc()) == nullptr)
            fail ("Failed to allocate enc_frame");

        if (! prepareEncoderFrame (res.encFrame, frameSize))
            fail ("Could not allocate encoder frame buffer");

        if ((res.fifo = av_audio_fifo_alloc (res.encoder->sample_fmt, encoderChannels(), 10 * frameSize)) == nullptr)
            fail ("Could not allocate AVAudioFifo");
    }

    /** Refuses, before anything is written, a picture that the container
        cannot hold or that the usual players do not read from it: the
        picture is copied as it is, never converted. */
    void checkContainerTakesPicture() const
    {
        const auto codec = videoStream->codecpar->codec_id;
        const auto* container = res.output->oformat;
        const bool isMp4 = std::strcmp (container->name, "mp4") == 0 || std::strcmp (container->name, "ipod") == 0;

        std::string reason;
        if (avformat_query_codec (container, codec, FF_COMPLIANCE_NORMAL) == 0)
            reason = "which the " + containerLabel() + " format cannot carry";
        else if (isMp4 && ! isWidelyPlayedInMp4 (codec))
            reason = "which most players cannot play from an " + containerLabel() + " file";
        else
            return;

        fail ("This video's picture is " + codecLabel (codec) + ", " + reason
              + ". The export copies the picture as it is, without converting it.");
    }

    /** The file's extension as users name the format: "MP4". */
    std::string containerLabel() const
    {
        const auto extension = juce::File (juce::String::fromUTF8 (outputPath)).getFileExtension().substring (1);
        return (extension.isNotEmpty() ? extension.toUpperCase() : juce::String (res.output->oformat->name).toUpperCase()).toStdString();
    }

    /** What players need to show the picture as the source does: its
        rotation and mirroring above all (portrait video from phones is
        stored as landscape frames and a display matrix). */
    void copyPictureSideData()
    {
        for (int i = 0; i < videoStream->nb_side_data; ++i)
        {
            const auto& side = videoStream->side_data[i];
            auto* copy = av_stream_new_side_data (outputVideo, side.type, side.size);
            if (copy == nullptr)
                fail ("Failed to copy video codec parameters");

            std::memcpy (copy, side.data, side.size);
        }
    }

    /** The output's file: a hidden temporary beside it, which replaces it
        only once complete (see mergeVideoAndAudio). */
    void openOutputFile()
    {
        replacement.emplace (juce::File (juce::String::fromUTF8 (outputPath)));
        if (! replacement->isReady())
            fail (outputFailure);

        const auto temporaryPath = replacement->getTemporaryFile().getFullPathName();
        av_free (res.output->url);
        res.output->url = av_strdup (temporaryPath.toRawUTF8());
        if (res.output->url == nullptr)
            fail (outputFailure);

        if ((res.output->oformat->flags & AVFMT_NOFILE) == 0
            && avio_open (&res.output->pb, temporaryPath.toRawUTF8(), AVIO_FLAG_WRITE) < 0)
            fail (outputFailure);
    }

    void openDecoder()
    {
        const auto* codec = avcodec_find_decoder (audioStream->codecpar->codec_id);
        if (codec == nullptr)
            fail ("Input audio decoder not found");

        if ((res.decoder = avcodec_alloc_context3 (codec)) == nullptr)
            fail ("Failed to allocate audio decoder context");

        if (avcodec_parameters_to_context (res.decoder, audioStream->codecpar) < 0)
            fail ("Failed to copy audio codec params to decoder ctx");

        if (avcodec_open2 (res.decoder, codec, nullptr) < 0)
            fail ("Failed to open audio decoder");

        const auto* source = res.decoder->ch_layout.nb_channels >= 1 ? &res.decoder->ch_layout
                             : audioStream->codecpar->ch_layout.nb_channels >= 1 ? &audioStream->codecpar->ch_layout
                                                                                  : nullptr;
        if (source == nullptr)
            av_channel_layout_default (&sourceLayout.layout, 2);
        else if (av_channel_layout_copy (&sourceLayout.layout, source) < 0)
            fail ("Failed to open audio decoder");
    }

    void openEncoder()
    {
        const auto* codec = avcodec_find_encoder (AV_CODEC_ID_AAC);
        if (codec == nullptr)
            fail ("AAC encoder not found");

        if ((res.encoder = avcodec_alloc_context3 (codec)) == nullptr)
            fail ("Failed to allocate audio encoder context");

        channelCount = sourceLayout.layout.nb_channels >= 1 ? sourceLayout.layout.nb_channels : 2;
        av_channel_layout_default (&res.encoder->ch_layout, channelCount);
        res.encoder->sample_rate = chooseSampleRate (codec, res.decoder->sample_rate);
        res.encoder->sample_fmt = chooseSampleFormat (codec);
        res.encoder->bit_rate = aacBitRate;
        res.encoder->time_base = AVRational { 1, res.encoder->sample_rate };

        // Containers such as MP4 keep the codec's set-up in their header.
        if ((res.output->oformat->flags & AVFMT_GLOBALHEADER) != 0)
            res.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        if (avcodec_open2 (res.encoder, codec, nullptr) < 0)
            fail ("Could not open audio encoder");

        frameSize = res.encoder->frame_size > 0 ? res.encoder->frame_size : 1024;
    }

    int encoderChannels() const
    {
        return res.encoder->ch_layout.nb_channels >= 1 ? res.encoder->ch_layout.nb_channels : channelCount;
    }

    /** Gives the frame the encoder's format and room for sampleCount samples. */
    bool prepareEncoderFrame (AVFrame* frame, int sampleCount) const
    {
        frame->format = res.encoder->sample_fmt;
        frame->sample_rate = res.encoder->sample_rate;
        frame->nb_samples = sampleCount;
        return av_channel_layout_copy (&frame->ch_layout, &res.encoder->ch_layout) >= 0
               && av_frame_get_buffer (frame, 0) >= 0;
    }

    //==============================================================================
    void copyAndEncode()
    {
        bool videoDone = false;
        bool audioDone = false;

        while (! videoDone || ! audioDone)
        {
            if (! videoDone)
                videoDone = copyNextVideoPacket();

            if (! audioDone)
                audioDone = decodeNextAudioPacket();
        }
    }

    /** Copies one packet of the picture; true at the end of the video input. */
    bool copyNextVideoPacket()
    {
        const auto result = av_read_frame (res.videoInput, res.packet);
        if (result == AVERROR_EOF)
        {
            checkPictureIsWhole();
            return true;
        }

        // A read error midway is a damaged file too: the copy would end there.
        if (result < 0)
            failAsDamaged();

        if (res.packet->stream_index == videoStream->index)
        {
            // Timed from the picture's first moment: some containers
            // (MPEG-TS, edited MP4) do not start the clock at zero.
            const auto start = videoStream->start_time != AV_NOPTS_VALUE ? videoStream->start_time : 0;
            const auto timeBase = av_q2d (videoStream->time_base);
            const auto timestamp = res.packet->pts != AV_NOPTS_VALUE ? res.packet->pts : res.packet->dts;

            if (timestamp != AV_NOPTS_VALUE)
                pictureEnd = std::max (pictureEnd, static_cast<double> (timestamp - start + std::max<int64_t> (0, res.packet->duration)) * timeBase);

            if (duration > 0 && res.packet->pts != AV_NOPTS_VALUE)
                reportProgress (static_cast<double> (res.packet->pts - start) * timeBase / duration);

            av_packet_rescale_ts (res.packet, videoStream->time_base, outputVideo->time_base);
            res.packet->stream_index = 0;

            if (av_interleaved_write_frame (res.output, res.packet) < 0)
            {
                av_packet_unref (res.packet);
                fail ("Error muxing video packet");
            }
        }

        av_packet_unref (res.packet);
        return false;
    }

    /** A file cut short whose index is intact (an MP4 with its index at the
        front) reads to its end without an error, but its packets stop
        before the length the index states. */
    void checkPictureIsWhole() const
    {
        if (ffmpeg::endsShortOfStatedLength (*res.videoInput, *videoStream, pictureEnd))
            failAsDamaged();
    }

    [[noreturn]] void failAsDamaged() const
    {
        const auto stated = ffmpeg::statedLength (*res.videoInput, *videoStream);
        auto text = juce::String ("The video file is damaged: its picture ends at ") + juce::String (pictureEnd, 2) + " s";

        if (stated > pictureEnd)
            text << " of " << juce::String (stated, 2) << " s";

        fail ((text + ".").toStdString());
    }

    /** Decodes one packet of the sound and encodes what it gives; true at the
        end of the audio input. */
    bool decodeNextAudioPacket()
    {
        const auto result = av_read_frame (res.audioInput, res.packet);
        if (result == AVERROR_EOF)
            return true;

        if (result < 0)
            fail ("Error reading audio input");

        if (res.packet->stream_index != audioStream->index)
        {
            av_packet_unref (res.packet);
            return false;
        }

        const auto sent = avcodec_send_packet (res.decoder, res.packet);
        av_packet_unref (res.packet);
        if (sent < 0)
            fail ("Error sending packet to audio decoder");

        int received = 0;
        while ((received = avcodec_receive_frame (res.decoder, res.decFrame)) >= 0)
        {
            convertFrame (res.decFrame, mainStage);
            av_frame_unref (res.decFrame);
        }

        if (received != AVERROR (EAGAIN) && received != AVERROR_EOF)
            fail ("Error receiving frame from decoder");

        return false;
    }

    /** Makes sure swrFrame has room for at least sampleCount samples; it only
        ever grows. */
    void reserveResampledFrame (int sampleCount, const char* failure)
    {
        if (res.swrFrame->nb_samples >= sampleCount)
            return;

        av_frame_unref (res.swrFrame);
        if (! prepareEncoderFrame (res.swrFrame, sampleCount))
            fail (failure);
    }

    void convertFrame (const AVFrame* frame, const StageMessages& stage)
    {
        const auto needed = av_rescale_rnd (swr_get_delay (res.resampler, frame->sample_rate) + frame->nb_samples,
                                            res.encoder->sample_rate, frame->sample_rate, AV_ROUND_UP);
        if (needed < 0 || needed > std::numeric_limits<int>::max())
            fail (stage.convert);

        reserveResampledFrame (static_cast<int> (needed), stage.allocateResampledFrame);

        const auto converted = swr_convert (res.resampler, res.swrFrame->extended_data, static_cast<int> (needed),
                                            const_cast<const uint8_t**> (frame->extended_data), frame->nb_samples);
        if (converted < 0)
            fail (stage.convert);

        queueAndEncode (converted, stage);
    }

    void queueAndEncode (int sampleCount, const StageMessages& stage)
    {
        if (av_audio_fifo_write (res.fifo, reinterpret_cast<void**> (res.swrFrame->extended_data), sampleCount) < sampleCount)
            fail (stage.fifoWrite);

        encodeFifo (stage);
    }

    /** Encodes every whole encoder frame the FIFO holds. */
    void encodeFifo (const StageMessages& stage)
    {
        while (av_audio_fifo_size (res.fifo) >= frameSize)
        {
            // The encoder may still hold a reference to the last frame's
            // buffer; never write into memory it can see.
            if (av_frame_make_writable (res.encFrame) < 0
                || av_audio_fifo_read (res.fifo, reinterpret_cast<void**> (res.encFrame->extended_data), frameSize) < 0)
                fail (stage.fifoRead);

            res.encFrame->nb_samples = frameSize;
            res.encFrame->pts = nextAudioPts;
            nextAudioPts += frameSize;

            if (avcodec_send_frame (res.encoder, res.encFrame) < 0)
                fail (stage.sendFrame);

            writeEncodedPackets (stage.writePacket, stage.receivePacket);
        }
    }

    /** Writes every packet the encoder has ready as audio stream 1. */
    void writeEncodedPackets (const char* writeFailure, const char* receiveFailure)
    {
        int received = 0;
        while ((received = avcodec_receive_packet (res.encoder, res.packet)) >= 0)
        {
            av_packet_rescale_ts (res.packet, res.encoder->time_base, outputAudio->time_base);
            res.packet->stream_index = 1;

            const auto written = av_interleaved_write_frame (res.output, res.packet);
            av_packet_unref (res.packet);
            if (written < 0)
                fail (writeFailure);
        }

        if (received != AVERROR (EAGAIN) && received != AVERROR_EOF)
            fail (receiveFailure);
    }

    //==============================================================================
    void finish()
    {
        drainDecoder();
        drainResampler();
        encodeLastShortFrame();

        if (avcodec_send_frame (res.encoder, nullptr) < 0)
            fail ("Error sending flush to encoder");

        writeEncodedPackets ("Error writing flushed audio packet", "Error during encoder flush");

        if (av_write_trailer (res.output) < 0)
            fail ("Error writing trailer");
    }

    void drainDecoder()
    {
        if (avcodec_send_packet (res.decoder, nullptr) < 0)
            fail ("Error sending flush packet to decoder");

        while (avcodec_receive_frame (res.decoder, res.decFrame) >= 0)
        {
            convertFrame (res.decFrame, decoderFlushStage);
            av_frame_unref (res.decFrame);
        }
    }

    void drainResampler()
    {
        for (;;)
        {
            reserveResampledFrame (resamplerDrainChunk, resamplerDrainStage.allocateResampledFrame);

            const auto converted = swr_convert (res.resampler, res.swrFrame->extended_data, resamplerDrainChunk, nullptr, 0);
            if (converted < 0)
                fail (resamplerDrainStage.convert);

            if (converted == 0)
                return;

            queueAndEncode (converted, resamplerDrainStage);
        }
    }

    void encodeLastShortFrame()
    {
        const auto remaining = av_audio_fifo_size (res.fifo);
        if (remaining <= 0)
            return;

        if ((res.finalFrame = av_frame_alloc()) == nullptr)
            fail ("Failed to allocate final_frame");

        if (! prepareEncoderFrame (res.finalFrame, remaining))
            fail ("Could not allocate final frame buffer");

        if (av_audio_fifo_read (res.fifo, reinterpret_cast<void**> (res.finalFrame->extended_data), remaining) < remaining)
            fail ("Error reading remaining samples from FIFO");

        res.finalFrame->pts = nextAudioPts;
        nextAudioPts += remaining;

        const auto sent = avcodec_send_frame (res.encoder, res.finalFrame);
        av_frame_free (&res.finalFrame);
        if (sent < 0)
            fail ("Error sending final frame to encoder");

        writeEncodedPackets ("Error while writing final audio packet", "Error receiving packets after final frame");
    }

    /** Reports a fraction done before the end: never going back, never 1. */
    void reportProgress (double fraction)
    {
        const auto value = std::clamp (fraction, 0.0, lastProgressBeforeTrailer);
        if (! progress || value <= lastReported)
            return;

        lastReported = value;
        progress (value);
    }

    //==============================================================================
    const char* videoPath;
    const char* audioPath;
    const char* outputPath;
    std::optional<FileReplacement>& replacement;
    std::function<void (double)> progress;

    // Declared before the resources, so released after them.
    ffmpeg::ScopedChannelLayout sourceLayout;
    MergeResources res;

    const AVStream* videoStream = nullptr;
    const AVStream* audioStream = nullptr;
    AVStream* outputVideo = nullptr;
    AVStream* outputAudio = nullptr;

    double duration = 0.0; // seconds; 0 when unknown
    double pictureEnd = 0.0; // where the picture copied so far ends, seconds from its start
    double lastReported = -1.0;
    int frameSize = 1024;
    int channelCount = 2;
    int64_t nextAudioPts = 0; // in the encoder's time base
};
} // namespace

MergeResult mergeVideoAndAudio (const char* videoPath,
                                const char* audioPath,
                                const char* outputPath,
                                std::function<void (double)> progress)
{
    if (const auto missing = ffmpeg::loadLibraries(); ! missing.empty())
        return { false, "Could not load FFmpeg: " + missing };

    av_log_set_level (AV_LOG_ERROR);

    // The export goes into a hidden file beside the output, which replaces
    // the output only once it is complete: a failure part-way leaves an
    // earlier export of that name as it was.
    std::optional<FileReplacement> replacement;

    try
    {
        VideoMerger (videoPath, audioPath, outputPath, replacement, progress).run();
    }
    catch (const MergeFailure& failure)
    {
        return { false, failure.message };
    }

    if (! replacement.has_value() || ! replacement->commit())
        return { false, outputFailure };

    if (progress)
        progress (1.0);

    return { true, {} };
}
