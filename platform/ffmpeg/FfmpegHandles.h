#pragma once

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

/**
    Owners of FFmpeg's objects: each handle frees its object exactly once, on
    every path out of the scope that holds it. Any thread.
*/
namespace ffmpeg
{
struct InputCloser        { void operator() (AVFormatContext* c) const noexcept { avformat_close_input (&c); } };
struct CodecContextFreer  { void operator() (AVCodecContext* c) const noexcept  { avcodec_free_context (&c); } };
struct FrameFreer         { void operator() (AVFrame* f) const noexcept         { av_frame_free (&f); } };
struct PacketFreer        { void operator() (AVPacket* p) const noexcept        { av_packet_free (&p); } };
struct ResamplerFreer     { void operator() (SwrContext* c) const noexcept      { swr_free (&c); } };
struct ScalerFreer        { void operator() (SwsContext* c) const noexcept      { sws_freeContext (c); } };

/** An input opened with avformat_open_input. */
using InputPtr        = std::unique_ptr<AVFormatContext, InputCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using FramePtr        = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr       = std::unique_ptr<AVPacket, PacketFreer>;
using ResamplerPtr    = std::unique_ptr<SwrContext, ResamplerFreer>;
using ScalerPtr       = std::unique_ptr<SwsContext, ScalerFreer>;

/** A channel layout that is released whatever its order. */
struct ScopedChannelLayout
{
    ScopedChannelLayout() = default;
    ~ScopedChannelLayout() { av_channel_layout_uninit (&layout); }

    ScopedChannelLayout (const ScopedChannelLayout&) = delete;
    ScopedChannelLayout& operator= (const ScopedChannelLayout&) = delete;

    AVChannelLayout layout {};
};
} // namespace ffmpeg
