#include "VideoDecoder.h"

#include "platform/ffmpeg/FfmpegLibraries.h"
#include "platform/ffmpeg/StatedLength.h"
#include "platform/files/UserFolders.h"
#include "platform/threads/HelperThreads.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr const char* fileNotFoundText = "File not found";
constexpr const char* folderText = "This is a folder, not a file";
constexpr const char* invalidFormatText = "Invalid file format";
constexpr const char* unsupportedStreamText = "Unsupported stream";

// A target this little ahead of the current frame (seconds) is reached by
// decoding on, which costs less than a seek back to the key frame.
constexpr double forwardDecodeReach = 1.0;

// FFmpeg's libraries are not built for ThreadSanitizer, which cannot see the
// atomics that order their worker threads; under it the decoder runs on the
// calling thread alone, so every report concerns this program's own threads.
#if defined(__SANITIZE_THREAD__)
constexpr bool decoderWorkerThreadsAllowed = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool decoderWorkerThreadsAllowed = false;
#else
constexpr bool decoderWorkerThreadsAllowed = true;
#endif
#else
constexpr bool decoderWorkerThreadsAllowed = true;
#endif

// The most threads that convert one frame; a few cores scale even 8K down
// in a few milliseconds, and each thread keeps a scaler of its own.
constexpr int mostConversionThreads = 16;

int defaultConversionThreads()
{
    if (! decoderWorkerThreadsAllowed)
        return 1;

    // Half the cores: the other half decode the frames that follow.
    return platform::helperThreadCount();
}

// The image memory is the caller's: FFmpeg's reference to it frees nothing.
void keepImageMemory (void*, uint8_t*) {}

// Frame times come from integer timestamps; a target given in seconds that
// names a frame's start exactly must select that frame despite rounding.
constexpr double timeTolerance = 1.0e-6;

juce::String ffmpegErrorText (int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror (error, text, sizeof (text));
    return juce::String::fromUTF8 (text);
}

juce::Result openError (int error)
{
    if (error == AVERROR_INVALIDDATA)
        return juce::Result::fail (invalidFormatText);

    if (error == AVERROR (ENOENT))
        return juce::Result::fail (fileNotFoundText);

    return juce::Result::fail (ffmpegErrorText (error));
}

bool isYuv (AVPixelFormat format)
{
    const auto* descriptor = av_pix_fmt_desc_get (format);
    return descriptor != nullptr && (descriptor->flags & AV_PIX_FMT_FLAG_RGB) == 0 && descriptor->nb_components >= 3;
}

bool isFullRangeFormat (AVPixelFormat format)
{
    return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P
        || format == AV_PIX_FMT_YUVJ440P || format == AV_PIX_FMT_YUVJ411P;
}
} // namespace

//==============================================================================
VideoDecoder::VideoDecoder()
    : VideoDecoder (Limits {})
{
}

VideoDecoder::VideoDecoder (Limits decoderLimits)
    : limits (decoderLimits)
    , conversionThreads (defaultConversionThreads())
{
}

void VideoDecoder::setConversionThreads (int threads) noexcept
{
    conversionThreads = decoderWorkerThreadsAllowed ? std::clamp (threads, 1, mostConversionThreads) : 1;
}

int VideoDecoder::getDecodingThreadCount() const noexcept
{
    return codec != nullptr && codec->active_thread_type != 0 ? std::max (1, codec->thread_count) : 1;
}

bool VideoDecoder::decodesFramesInParallel() const noexcept
{
    return codec != nullptr && (codec->active_thread_type & FF_THREAD_FRAME) != 0 && codec->thread_count > 1;
}

VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::interruptCallback (void* opaque)
{
    return static_cast<VideoDecoder*> (opaque)->abortRequested.load() ? 1 : 0;
}

juce::Result VideoDecoder::open (const juce::File& file)
{
    jassert (format == nullptr);

    if (file.isDirectory())
        return juce::Result::fail (folderText);

    if (! file.existsAsFile())
        return juce::Result::fail (fileNotFoundText);

    // A named pipe or a device would block FFmpeg's open (on the message
    // thread, when the player loads) or never end.
    if (! platform::fileExists (file))
        return juce::Result::fail (invalidFormatText);

    if (const auto missing = ffmpeg::loadLibraries(); ! missing.empty())
        return juce::Result::fail ("Could not load FFmpeg: " + juce::String (missing));

    auto* context = avformat_alloc_context();
    if (context == nullptr)
        return juce::Result::fail (ffmpegErrorText (AVERROR (ENOMEM)));

    context->interrupt_callback.callback = &VideoDecoder::interruptCallback;
    context->interrupt_callback.opaque = this;

    // Only local files: a playlist or reference file must not make the
    // player reach out to the network or to other protocols.
    AVDictionary* options = nullptr;
    av_dict_set (&options, "protocol_whitelist", "file", 0);
    const auto url = "file:" + file.getFullPathName();
    const int opened = avformat_open_input (&context, url.toRawUTF8(), nullptr, &options);
    av_dict_free (&options);

    if (opened < 0)
        return openError (opened); // avformat_open_input has freed the context

    format.reset (context);

    if (const int found = avformat_find_stream_info (format.get(), nullptr); found < 0)
        return openError (found);

    return openStreams();
}

juce::Result VideoDecoder::openStreams()
{
    const AVCodec* decoder = nullptr;
    bool hasAudio = false;
    int64_t bestPixels = -1;

    for (unsigned int i = 0; i < format->nb_streams; ++i)
    {
        const auto* stream = format->streams[i];
        const auto* parameters = stream->codecpar;

        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
            hasAudio = true;

        // Cover art in a sound file shows up as a one-picture video stream.
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0)
            continue;

        const auto* candidate = avcodec_find_decoder (parameters->codec_id);
        const auto pixels = static_cast<int64_t> (parameters->width) * parameters->height;

        if (candidate != nullptr && pixels > bestPixels)
        {
            decoder = candidate;
            streamIndex = static_cast<int> (i);
            bestPixels = pixels;
        }
    }

    if (streamIndex < 0)
    {
        bool hasVideo = false;
        for (unsigned int i = 0; i < format->nb_streams; ++i)
            hasVideo = hasVideo || format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;

        // Neither sound nor picture: not a media file this program can use.
        return juce::Result::fail (hasAudio || hasVideo ? unsupportedStreamText : invalidFormatText);
    }

    auto* stream = format->streams[streamIndex];
    const auto* parameters = stream->codecpar;

    if (parameters->width <= 0 || parameters->height <= 0
        || bestPixels > limits.maximumSourcePixels
        || av_image_check_size (static_cast<unsigned int> (parameters->width), static_cast<unsigned int> (parameters->height), 0, nullptr) < 0)
        return juce::Result::fail (unsupportedStreamText);

    codec.reset (avcodec_alloc_context3 (decoder));
    if (codec == nullptr || avcodec_parameters_to_context (codec.get(), parameters) < 0)
    {
        codec.reset();
        return juce::Result::fail (unsupportedStreamText);
    }

    codec->pkt_timebase = stream->time_base;

    // Frame threading keeps a picture in flight per thread; very large
    // pictures get fewer threads so the decoder's memory stays modest.
    // Frame threads decode several frames at once, each on a core of its
    // own, which keeps 4K playing at its frame rate; slice threads help
    // codecs and streams that have no frame threading.
    const auto cores = std::max (1, juce::SystemStats::getNumCpus());
    codec->thread_count = bestPixels > 3840LL * 2160LL ? std::min (2, cores) : std::min (8, cores);
    codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (! decoderWorkerThreadsAllowed)
        codec->thread_count = 1;

    if (avcodec_open2 (codec.get(), decoder, nullptr) < 0)
    {
        codec.reset();
        return juce::Result::fail (unsupportedStreamText);
    }

    packet.reset (av_packet_alloc());
    frame.reset (av_frame_alloc());
    lookahead.reset (av_frame_alloc());
    if (packet == nullptr || frame == nullptr || lookahead == nullptr)
    {
        codec.reset();
        return juce::Result::fail (ffmpegErrorText (AVERROR (ENOMEM)));
    }

    timeBase = av_q2d (stream->time_base);
    if (! (timeBase > 0.0))
    {
        codec.reset();
        return juce::Result::fail (unsupportedStreamText);
    }

    // The timeline starts at the file's earliest timestamp, so all streams
    // keep their offsets to one another.
    if (format->start_time != AV_NOPTS_VALUE)
        originTimestamp = av_rescale_q (format->start_time, AVRational { 1, AV_TIME_BASE }, stream->time_base);
    else if (stream->start_time != AV_NOPTS_VALUE)
        originTimestamp = stream->start_time;

    const double origin = static_cast<double> (originTimestamp) * timeBase;

    // The container's length usually counts from the first timestamp, but
    // some containers count it from timestamp 0 whatever the first one is:
    // the streams' own ends tell the two apart.
    double streamsEnd = -1.0;
    for (unsigned int i = 0; i < format->nb_streams; ++i)
    {
        const auto* s = format->streams[i];
        if (s->start_time != AV_NOPTS_VALUE && s->duration != AV_NOPTS_VALUE && s->duration > 0)
            streamsEnd = std::max (streamsEnd, static_cast<double> (s->start_time + s->duration) * av_q2d (s->time_base) - origin);
    }

    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
    {
        duration = static_cast<double> (format->duration) / AV_TIME_BASE;

        if (streamsEnd > 0.0 && origin > 0.0
            && std::abs (duration - (streamsEnd + origin)) < std::abs (duration - streamsEnd))
            duration -= origin;
    }
    else
    {
        duration = std::max (0.0, streamsEnd);
    }

    if (! std::isfinite (duration))
        duration = 0.0;

    const auto rate = av_guess_frame_rate (format.get(), stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
    {
        frameRate = av_q2d (rate);
        nominalFrameDuration = juce::jlimit (0.001, 1.0, 1.0 / frameRate);
    }

    const auto aspect = av_guess_sample_aspect_ratio (format.get(), stream, nullptr);
    auto displayWidth = parameters->width;
    if (aspect.num > 0 && aspect.den > 0)
        displayWidth = std::max (1, juce::roundToInt (parameters->width * av_q2d (aspect)));

    // Frames are turned upright as the stream's display matrix says.
    size_t matrixSize = 0;
    const auto* matrix = av_stream_get_side_data (stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
    orientation = PictureOrientation::fromDisplayMatrix (matrixSize >= 9 * sizeof (int32_t) ? reinterpret_cast<const int32_t*> (matrix) : nullptr);

    displaySize = orientation.turnSize ({ displayWidth, parameters->height });

    imageSize = fitIntoLimits (requestedImageSize.isEmpty() ? displaySize : requestedImageSize);

    return juce::Result::ok();
}

//==============================================================================
bool VideoDecoder::receiveFrame (AVFrame& into)
{
    for (;;)
    {
        if (decoderDrained || abortRequested)
            return false;

        const int received = avcodec_receive_frame (codec.get(), &into);
        if (received == 0)
            return true;

        // A hard decoding error ends the stream rather than risk spinning.
        if (received != AVERROR (EAGAIN) || inputEnded)
        {
            decoderDrained = true;
            return false;
        }

        if (av_read_frame (format.get(), packet.get()) < 0)
        {
            // End of file, a truncated file or an abort: drain what the
            // decoder still holds.
            inputEnded = true;
            avcodec_send_packet (codec.get(), nullptr);
            continue;
        }

        // A damaged packet is skipped; the decoder conceals what it can.
        if (packet->stream_index == streamIndex)
            avcodec_send_packet (codec.get(), packet.get());

        av_packet_unref (packet.get());
    }
}

bool VideoDecoder::isCutShort() const
{
    if (! decoderDrained)
        return false;

    // Frame times count from the file's first timestamp, the stream's
    // length from its own.
    const auto* stream = format->streams[streamIndex];
    const auto streamStart = stream->start_time != AV_NOPTS_VALUE ? static_cast<double> (stream->start_time - originTimestamp) * timeBase : 0.0;
    return ffmpeg::endsShortOfStatedLength (*format, *stream, lastFrameEnd - streamStart);
}

double VideoDecoder::timeOf (const AVFrame& decoded) const
{
    if (decoded.best_effort_timestamp == AV_NOPTS_VALUE)
        return lastFrameEnd;

    return static_cast<double> (decoded.best_effort_timestamp - originTimestamp) * timeBase;
}

double VideoDecoder::durationOf (const AVFrame& decoded) const
{
    return decoded.pkt_duration > 0 ? static_cast<double> (decoded.pkt_duration) * timeBase : nominalFrameDuration;
}

void VideoDecoder::takeFrame (AVFrame& decoded)
{
    // Keep times in order even when a damaged file's timestamps are not.
    const auto time = timeOf (decoded);
    frameTime = frameValid ? std::max (time, frameTime) : time;
    frameDuration = durationOf (decoded);
    lastFrameEnd = frameTime + frameDuration;

    av_frame_unref (frame.get());
    av_frame_move_ref (frame.get(), &decoded);
    frameValid = true;
}

bool VideoDecoder::nextFrame()
{
    if (! isOpen())
        return false;

    if (lookaheadValid)
    {
        lookaheadValid = false;
        takeFrame (*lookahead);
        return true;
    }

    if (! receiveFrame (*lookahead))
    {
        frameValid = false;
        return false;
    }

    takeFrame (*lookahead);
    return true;
}

bool VideoDecoder::decodeForwardTo (double target, double& firstFrameTime)
{
    bool found = false;

    while (receiveFrame (*lookahead))
    {
        if (found && timeOf (*lookahead) > target + timeTolerance)
        {
            lookaheadValid = true;
            return true;
        }

        // The first frame decoded is kept even when it starts after the
        // target: nothing earlier exists from this key frame on.
        takeFrame (*lookahead);

        if (! found)
            firstFrameTime = frameTime;

        found = true;
    }

    // Past the end the last frame stays on screen.
    frameValid = found;
    return found;
}

bool VideoDecoder::decodeForwardFromCurrent (double target)
{
    for (;;)
    {
        if (! lookaheadValid && ! receiveFrame (*lookahead))
            return true; // the end: the last frame stays on screen

        lookaheadValid = true;
        if (timeOf (*lookahead) > target + timeTolerance)
            return true;

        lookaheadValid = false;
        takeFrame (*lookahead);
    }
}

void VideoDecoder::resetAfterSeek (double target)
{
    avcodec_flush_buffers (codec.get());
    av_packet_unref (packet.get());
    inputEnded = decoderDrained = false;
    frameValid = lookaheadValid = false;
    frameTime = lastFrameEnd = target;
}

void VideoDecoder::seekToStart()
{
    const auto* stream = format->streams[streamIndex];
    const auto start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : originTimestamp;
    const auto margin = static_cast<int64_t> (1.0 / timeBase);

    // Demuxers that seek by decoding timestamps need a target before the
    // first one; those that seek by presentation time clamp to their start.
    if (av_seek_frame (format.get(), streamIndex, start - margin, AVSEEK_FLAG_BACKWARD) >= 0)
        return;

    if (av_seek_frame (format.get(), streamIndex, start, AVSEEK_FLAG_BACKWARD) >= 0)
        return;

    if ((format->iformat->flags & AVFMT_NO_BYTE_SEEK) == 0)
        av_seek_frame (format.get(), -1, 0, AVSEEK_FLAG_BYTE);
}

bool VideoDecoder::seek (double seconds)
{
    if (! isOpen())
        return false;

    const double target = std::max (0.0, seconds);

    if (frameValid && target + timeTolerance >= frameTime && target - frameTime <= forwardDecodeReach)
        return decodeForwardFromCurrent (target);

    // Demuxers place a seek by decoding time or at key frames their index
    // knows, which can land after the target (reordered frames) or on a
    // frame the decoder cannot start from. Each miss backs off further,
    // and the last attempt decodes from the very start.
    for (const double backOff : { 0.0, 1.0, 5.0 })
    {
        const double seekTime = target - backOff;
        if (backOff > 0.0 && seekTime <= 0.0)
            break;

        const auto timestamp = originTimestamp + static_cast<int64_t> (std::floor (seekTime / timeBase));
        if (av_seek_frame (format.get(), streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
            break;

        resetAfterSeek (target);
        double firstFrameTime = 0.0;
        if (decodeForwardTo (target, firstFrameTime) && firstFrameTime <= target + timeTolerance)
            return true;

        if (abortRequested)
            return false;
    }

    seekToStart();
    resetAfterSeek (target);
    double firstFrameTime = 0.0;
    return decodeForwardTo (target, firstFrameTime);
}

//==============================================================================
juce::Rectangle<int> VideoDecoder::fitIntoLimits (juce::Rectangle<int> size) const
{
    const double scale = std::min ({ 1.0,
                                     limits.maximumImageWidth / static_cast<double> (size.getWidth()),
                                     limits.maximumImageHeight / static_cast<double> (size.getHeight()) });
    return { std::max (1, juce::roundToInt (size.getWidth() * scale)),
             std::max (1, juce::roundToInt (size.getHeight() * scale)) };
}

void VideoDecoder::setImageSize (juce::Rectangle<int> size)
{
    requestedImageSize = size.withZeroOrigin();

    if (! displaySize.isEmpty())
        imageSize = fitIntoLimits (requestedImageSize.isEmpty() ? displaySize : requestedImageSize);
}

void VideoDecoder::setImageFormat (juce::Image::PixelFormat newFormat)
{
    jassert (newFormat == juce::Image::ARGB || newFormat == juce::Image::RGB);
    imageFormat = newFormat == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB;
}

juce::Image VideoDecoder::makeImage()
{
    // Images of an earlier size or format are never reused; the pool lets go
    // of them (their holders keep them as long as they need them).
    imagePool.erase (std::remove_if (imagePool.begin(), imagePool.end(),
                                     [this] (const juce::Image& pooled)
                                     { return pooled.getBounds() != imageSize || pooled.getFormat() != imageFormat; }),
                     imagePool.end());

    for (auto& pooled : imagePool)
        if (pooled.getReferenceCount() == 1)
            return pooled;

    juce::Image image (imageFormat, imageSize.getWidth(), imageSize.getHeight(), false, juce::SoftwareImageType());

    if (imagePool.size() < imagePoolSize)
        imagePool.push_back (image);

    return image;
}

bool VideoDecoder::prepareScaler (juce::Rectangle<int> storedSize)
{
    const ScalerShape shape { frame->width, frame->height, frame->format,
                              storedSize.getWidth(), storedSize.getHeight(),
                              imageFormat == juce::Image::RGB ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA,
                              conversionThreads };

    if (scaler != nullptr && shape == scalerShape)
        return true;

    scaler.reset();
    scalerShape = {};

    // Made by hand rather than through sws_getCachedContext, which cannot
    // ask for threads.
    ffmpeg::ScalerPtr made (sws_alloc_context());
    if (made == nullptr
        || av_opt_set_int (made.get(), "srcw", shape.sourceWidth, 0) < 0
        || av_opt_set_int (made.get(), "srch", shape.sourceHeight, 0) < 0
        || av_opt_set_pixel_fmt (made.get(), "src_format", static_cast<AVPixelFormat> (shape.sourceFormat), 0) < 0
        || av_opt_set_int (made.get(), "dstw", shape.width, 0) < 0
        || av_opt_set_int (made.get(), "dsth", shape.height, 0) < 0
        || av_opt_set_pixel_fmt (made.get(), "dst_format", static_cast<AVPixelFormat> (shape.format), 0) < 0
        || av_opt_set_int (made.get(), "sws_flags", SWS_BILINEAR, 0) < 0
        || av_opt_set_int (made.get(), "threads", shape.threads, 0) < 0
        || sws_init_context (made.get(), nullptr, nullptr) < 0)
        return false;

    if (converted == nullptr)
    {
        converted.reset (av_frame_alloc());
        if (converted == nullptr)
            return false;
    }

    scaler = std::move (made);
    scalerShape = shape;
    return true;
}

juce::Image VideoDecoder::getFrameImage()
{
    if (! frameValid)
        return {};

    const auto sourceFormat = static_cast<AVPixelFormat> (frame->format);
    const auto storedSize = orientation.turnSize (imageSize);
    if (! prepareScaler (storedSize))
        return {};

    if (isYuv (sourceFormat))
    {
        // Unlabelled high-definition video is almost always BT.709.
        auto space = static_cast<int> (frame->colorspace);
        if (frame->colorspace == AVCOL_SPC_UNSPECIFIED)
            space = frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;

        const int fullRange = frame->color_range == AVCOL_RANGE_JPEG || isFullRangeFormat (sourceFormat) ? 1 : 0;
        sws_setColorspaceDetails (scaler.get(), sws_getCoefficients (space), fullRange,
                                  sws_getCoefficients (SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }

    auto image = makeImage();

    // A turned picture is scaled as stored, then turned upright.
    if (orientation.isUpright())
    {
        scaleInto (image);
    }
    else
    {
        if (storedImage.getBounds() != storedSize || storedImage.getFormat() != imageFormat)
            storedImage = juce::Image (imageFormat, storedSize.getWidth(), storedSize.getHeight(), false, juce::SoftwareImageType());

        scaleInto (storedImage);
        orientation.apply (storedImage, image);
    }

    return image;
}

void VideoDecoder::scaleInto (juce::Image& image)
{
    // juce::PixelARGB is stored B, G, R, A in memory on this platform,
    // juce::PixelRGB B, G, R.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    // The whole frame at once lets the scaler share its rows among its
    // threads; it takes the image as a frame whose memory it never frees.
    const auto bytes = static_cast<size_t> (pixels.lineStride) * static_cast<size_t> (pixels.height);
    converted->buf[0] = av_buffer_create (pixels.data, bytes, &keepImageMemory, nullptr, 0);

    if (converted->buf[0] != nullptr)
    {
        converted->data[0] = pixels.data;
        converted->linesize[0] = pixels.lineStride;
        converted->width = pixels.width;
        converted->height = pixels.height;
        converted->format = scalerShape.format;
        const auto scaled = sws_scale_frame (scaler.get(), converted.get(), frame.get());
        av_frame_unref (converted.get());

        if (scaled >= 0)
            return;
    }

    uint8_t* destination[4] = { pixels.data, nullptr, nullptr, nullptr };
    int destinationStride[4] = { pixels.lineStride, 0, 0, 0 };
    sws_scale (scaler.get(), frame->data, frame->linesize, 0, frame->height, destination, destinationStride);
}
