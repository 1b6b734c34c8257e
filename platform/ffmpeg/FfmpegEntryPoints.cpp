// FFmpeg's functions under their own names, as its headers declare them. Each
// finds the library's function on its first call (see FfmpegLibraries.h) and
// forwards every call to it; the compiler checks each against its declaration.
// Only the functions the program, its tests and its benchmarks call are here:
// a call to any other fails to link until it is added.

#include "FfmpegLibraries.h"

// FFmpeg's headers do not declare C linkage for C++ themselves, so it is given here, and the
// definitions below repeat it. This makes the check against the headers work: two C functions of
// one name cannot differ in their parameters, so a definition that strays from its declaration is
// an error. With C++ linkage it would quietly become an overload, and callers that include the
// headers as C would not find it when linking.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>

// Writes one forwarding function. Parameters and arguments come in their own brackets so that
// their commas do not split the macro's arguments. For av_frame_free the body asks resolve for
// Library::util and "av_frame_free", then returns function (frame); returning a void call is
// allowed, so one form serves all. The static is set once even when several threads make the first
// call together, the others waiting for it. It needs no null check, as resolve ends the program
// instead of returning null. The pointer goes through an integer because a direct cast from void*
// to a function pointer is only conditionally supported.
#define VELMORA_FFMPEG_FORWARD(library, result, name, parameters, arguments)                                  \
    result name parameters                                                                                     \
    {                                                                                                          \
        static const auto function = reinterpret_cast<decltype (&name)> (                                      \
            reinterpret_cast<std::uintptr_t> (ffmpeg::detail::resolve (ffmpeg::Library::library, #name)));  \
        return function arguments;                                                                             \
    }

// The first argument must be the library that exports the function, whatever its prefix:
// av_packet_alloc belongs to codec, not util. resolve searches with that library's handle and
// symbol version, so a wrong one still builds but ends the program at the function's first call.
// The last argument repeats the parameter names in order; two of the same type swapped there, such
// as w and h in av_image_check_size, would compile unnoticed. Inline helpers of the headers, such
// as av_q2d, need no entry. Functions with variable arguments cannot be forwarded this way.
// Callers ask loadLibraries() first, since a missing library is fatal here.
extern "C"
{
// libavutil
VELMORA_FFMPEG_FORWARD (util, AVAudioFifo*, av_audio_fifo_alloc, (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples))
VELMORA_FFMPEG_FORWARD (util, void, av_audio_fifo_free, (AVAudioFifo* af), (af))
VELMORA_FFMPEG_FORWARD (util, int, av_audio_fifo_read, (AVAudioFifo* af, void** data, int nb_samples), (af, data, nb_samples))
VELMORA_FFMPEG_FORWARD (util, int, av_audio_fifo_size, (AVAudioFifo* af), (af))
VELMORA_FFMPEG_FORWARD (util, int, av_audio_fifo_write, (AVAudioFifo* af, void** data, int nb_samples), (af, data, nb_samples))
VELMORA_FFMPEG_FORWARD (util, AVBufferRef*, av_buffer_create, (uint8_t* data, size_t size, void (*freeBuffer)(void* opaque, uint8_t* data), void* opaque, int flags), (data, size, freeBuffer, opaque, flags))
VELMORA_FFMPEG_FORWARD (util, int, av_channel_layout_copy, (AVChannelLayout* dst, const AVChannelLayout* src), (dst, src))
VELMORA_FFMPEG_FORWARD (util, void, av_channel_layout_default, (AVChannelLayout* ch_layout, int nb_channels), (ch_layout, nb_channels))
VELMORA_FFMPEG_FORWARD (util, void, av_channel_layout_uninit, (AVChannelLayout* channel_layout), (channel_layout))
VELMORA_FFMPEG_FORWARD (util, void, av_dict_free, (AVDictionary** m), (m))
VELMORA_FFMPEG_FORWARD (util, int, av_dict_set, (AVDictionary** pm, const char* key, const char* value, int flags), (pm, key, value, flags))
VELMORA_FFMPEG_FORWARD (util, void, av_display_matrix_flip, (int32_t matrix[9], int hflip, int vflip), (matrix, hflip, vflip))
VELMORA_FFMPEG_FORWARD (util, double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))
VELMORA_FFMPEG_FORWARD (util, void, av_display_rotation_set, (int32_t matrix[9], double angle), (matrix, angle))
VELMORA_FFMPEG_FORWARD (util, AVFrame*, av_frame_alloc, (), ())
VELMORA_FFMPEG_FORWARD (util, void, av_frame_free, (AVFrame** frame), (frame))
VELMORA_FFMPEG_FORWARD (util, int, av_frame_get_buffer, (AVFrame* frame, int align), (frame, align))
VELMORA_FFMPEG_FORWARD (util, int, av_frame_make_writable, (AVFrame* frame), (frame))
VELMORA_FFMPEG_FORWARD (util, void, av_frame_move_ref, (AVFrame* dst, AVFrame* src), (dst, src))
VELMORA_FFMPEG_FORWARD (util, void, av_frame_unref, (AVFrame* frame), (frame))
VELMORA_FFMPEG_FORWARD (util, void, av_free, (void* ptr), (ptr))
VELMORA_FFMPEG_FORWARD (util, const char*, av_get_media_type_string, (enum AVMediaType media_type), (media_type))
VELMORA_FFMPEG_FORWARD (util, int, av_image_check_size, (unsigned int w, unsigned int h, int log_offset, void* log_ctx), (w, h, log_offset, log_ctx))
VELMORA_FFMPEG_FORWARD (util, int, av_log_get_level, (), ())
VELMORA_FFMPEG_FORWARD (util, void, av_log_set_level, (int level), (level))
VELMORA_FFMPEG_FORWARD (util, int, av_opt_set_chlayout, (void* obj, const char* name, const AVChannelLayout* layout, int search_flags), (obj, name, layout, search_flags))
VELMORA_FFMPEG_FORWARD (util, int, av_opt_set_int, (void* obj, const char* name, int64_t val, int search_flags), (obj, name, val, search_flags))
VELMORA_FFMPEG_FORWARD (util, int, av_opt_set_pixel_fmt, (void* obj, const char* name, enum AVPixelFormat fmt, int search_flags), (obj, name, fmt, search_flags))
VELMORA_FFMPEG_FORWARD (util, int, av_opt_set_sample_fmt, (void* obj, const char* name, enum AVSampleFormat fmt, int search_flags), (obj, name, fmt, search_flags))
VELMORA_FFMPEG_FORWARD (util, const AVPixFmtDescriptor*, av_pix_fmt_desc_get, (enum AVPixelFormat pix_fmt), (pix_fmt))
VELMORA_FFMPEG_FORWARD (util, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
VELMORA_FFMPEG_FORWARD (util, int64_t, av_rescale_rnd, (int64_t a, int64_t b, int64_t c, enum AVRounding rnd), (a, b, c, rnd))
VELMORA_FFMPEG_FORWARD (util, int, av_samples_get_buffer_size, (int* linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt, int align), (linesize, nb_channels, nb_samples, sample_fmt, align))
VELMORA_FFMPEG_FORWARD (util, char*, av_strdup, (const char* s), (s))
VELMORA_FFMPEG_FORWARD (util, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))

// libavcodec
VELMORA_FFMPEG_FORWARD (codec, AVPacket*, av_packet_alloc, (), ())
VELMORA_FFMPEG_FORWARD (codec, void, av_packet_free, (AVPacket** pkt), (pkt))
VELMORA_FFMPEG_FORWARD (codec, void, av_packet_rescale_ts, (AVPacket* pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
VELMORA_FFMPEG_FORWARD (codec, void, av_packet_unref, (AVPacket* pkt), (pkt))
VELMORA_FFMPEG_FORWARD (codec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
VELMORA_FFMPEG_FORWARD (codec, const AVCodecDescriptor*, avcodec_descriptor_get, (enum AVCodecID id), (id))
VELMORA_FFMPEG_FORWARD (codec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
VELMORA_FFMPEG_FORWARD (codec, const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
VELMORA_FFMPEG_FORWARD (codec, void, avcodec_flush_buffers, (AVCodecContext* avctx), (avctx))
VELMORA_FFMPEG_FORWARD (codec, void, avcodec_free_context, (AVCodecContext** avctx), (avctx))
VELMORA_FFMPEG_FORWARD (codec, const char*, avcodec_get_name, (enum AVCodecID id), (id))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_open2, (AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options), (avctx, codec, options))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_parameters_copy, (AVCodecParameters* dst, const AVCodecParameters* src), (dst, src))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_parameters_from_context, (AVCodecParameters* par, const AVCodecContext* codec), (par, codec))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_parameters_to_context, (AVCodecContext* codec, const AVCodecParameters* par), (codec, par))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_receive_frame, (AVCodecContext* avctx, AVFrame* frame), (avctx, frame))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_receive_packet, (AVCodecContext* avctx, AVPacket* avpkt), (avctx, avpkt))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_send_frame, (AVCodecContext* avctx, const AVFrame* frame), (avctx, frame))
VELMORA_FFMPEG_FORWARD (codec, int, avcodec_send_packet, (AVCodecContext* avctx, const AVPacket* avpkt), (avctx, avpkt))

// libavformat
VELMORA_FFMPEG_FORWARD (format, int, av_find_best_stream, (AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec** decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
VELMORA_FFMPEG_FORWARD (format, AVRational, av_guess_frame_rate, (AVFormatContext* ctx, AVStream* stream, AVFrame* frame), (ctx, stream, frame))
VELMORA_FFMPEG_FORWARD (format, AVRational, av_guess_sample_aspect_ratio, (AVFormatContext* format, AVStream* stream, AVFrame* frame), (format, stream, frame))
VELMORA_FFMPEG_FORWARD (format, int, av_interleaved_write_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
VELMORA_FFMPEG_FORWARD (format, int, av_read_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
VELMORA_FFMPEG_FORWARD (format, int, av_seek_frame, (AVFormatContext* s, int stream_index, int64_t timestamp, int flags), (s, stream_index, timestamp, flags))
VELMORA_FFMPEG_FORWARD (format, uint8_t*, av_stream_get_side_data, (const AVStream* stream, enum AVPacketSideDataType type, size_t* size), (stream, type, size))
VELMORA_FFMPEG_FORWARD (format, uint8_t*, av_stream_new_side_data, (AVStream* stream, enum AVPacketSideDataType type, size_t size), (stream, type, size))
VELMORA_FFMPEG_FORWARD (format, int, av_write_trailer, (AVFormatContext* s), (s))
VELMORA_FFMPEG_FORWARD (format, AVFormatContext*, avformat_alloc_context, (), ())
VELMORA_FFMPEG_FORWARD (format, int, avformat_alloc_output_context2, (AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename), (ctx, oformat, format_name, filename))
VELMORA_FFMPEG_FORWARD (format, void, avformat_close_input, (AVFormatContext** s), (s))
VELMORA_FFMPEG_FORWARD (format, int, avformat_find_stream_info, (AVFormatContext* ic, AVDictionary** options), (ic, options))
VELMORA_FFMPEG_FORWARD (format, void, avformat_free_context, (AVFormatContext* s), (s))
VELMORA_FFMPEG_FORWARD (format, AVStream*, avformat_new_stream, (AVFormatContext* s, const AVCodec* c), (s, c))
VELMORA_FFMPEG_FORWARD (format, int, avformat_open_input, (AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options), (ps, url, fmt, options))
VELMORA_FFMPEG_FORWARD (format, int, avformat_query_codec, (const AVOutputFormat* ofmt, enum AVCodecID codec_id, int std_compliance), (ofmt, codec_id, std_compliance))
VELMORA_FFMPEG_FORWARD (format, int, avformat_write_header, (AVFormatContext* s, AVDictionary** options), (s, options))
VELMORA_FFMPEG_FORWARD (format, int, avio_closep, (AVIOContext** s), (s))
VELMORA_FFMPEG_FORWARD (format, int, avio_open, (AVIOContext** s, const char* url, int flags), (s, url, flags))

// libswresample
VELMORA_FFMPEG_FORWARD (resample, struct SwrContext*, swr_alloc, (), ())
VELMORA_FFMPEG_FORWARD (resample, int, swr_alloc_set_opts2, (struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void* log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
VELMORA_FFMPEG_FORWARD (resample, int, swr_convert, (struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count), (s, out, out_count, in, in_count))
VELMORA_FFMPEG_FORWARD (resample, void, swr_free, (struct SwrContext** s), (s))
VELMORA_FFMPEG_FORWARD (resample, int64_t, swr_get_delay, (struct SwrContext* s, int64_t base), (s, base))
VELMORA_FFMPEG_FORWARD (resample, int, swr_init, (struct SwrContext* s), (s))

// libswscale
VELMORA_FFMPEG_FORWARD (scale, struct SwsContext*, sws_alloc_context, (), ())
VELMORA_FFMPEG_FORWARD (scale, void, sws_freeContext, (struct SwsContext* swsContext), (swsContext))
VELMORA_FFMPEG_FORWARD (scale, struct SwsContext*, sws_getCachedContext, (struct SwsContext* context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
VELMORA_FFMPEG_FORWARD (scale, const int*, sws_getCoefficients, (int colorspace), (colorspace))
VELMORA_FFMPEG_FORWARD (scale, int, sws_init_context, (struct SwsContext* sws_context, SwsFilter* srcFilter, SwsFilter* dstFilter), (sws_context, srcFilter, dstFilter))
VELMORA_FFMPEG_FORWARD (scale, int, sws_scale, (struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t* const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
VELMORA_FFMPEG_FORWARD (scale, int, sws_scale_frame, (struct SwsContext* c, AVFrame* dst, const AVFrame* src), (c, dst, src))
VELMORA_FFMPEG_FORWARD (scale, int, sws_setColorspaceDetails, (struct SwsContext* c, const int inv_table[4], int srcRange, const int table[4], int dstRange, int brightness, int contrast, int saturation), (c, inv_table, srcRange, table, dstRange, brightness, contrast, saturation))
}

#undef VELMORA_FFMPEG_FORWARD
