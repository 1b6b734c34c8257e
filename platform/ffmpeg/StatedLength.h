#pragma once

extern "C"
{
#include <libavformat/avformat.h>
}

#include <algorithm>

/**
    What a file's index says of a stream's length, for telling a damaged
    file from a whole one. An MP4 file cut short with its index at the front
    reads to its cut without an error; only the length its index states tells
    that the rest is missing. Any thread.
*/
namespace ffmpeg
{
/** The stream's length in seconds as the file's index states it; 0 when
    the container only estimates it (from the bit rate, or from the last
    timestamps it finds, which a cut file would follow anyway). */
inline double statedLength (const AVFormatContext& format, const AVStream& stream)
{
    if (format.duration_estimation_method != AVFMT_DURATION_FROM_STREAM || stream.duration <= 0)
        return 0.0;

    return static_cast<double> (stream.duration) * av_q2d (stream.time_base);
}

/** True when a stream whose packets end `end` seconds after its start stops
    short of its stated length by more than two frames: the file is damaged. */
inline bool endsShortOfStatedLength (const AVFormatContext& format, const AVStream& stream, double end)
{
    const auto stated = statedLength (format, stream);
    if (stated <= 0.0)
        return false;

    const auto rate = stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    const auto frameLength = rate.num > 0 && rate.den > 0 ? std::min (1.0, av_q2d (av_inv_q (rate))) : 0.1;

    return end < stated - 2.0 * frameLength - 0.02;
}
} // namespace ffmpeg
