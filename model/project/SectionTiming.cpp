#include "SectionTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
/** A count of beats as an int, for a value that may be out of range or not
    a number (then 0). */
int toBeatCount (double beats)
{
    if (! std::isfinite (beats))
        return 0;

    return static_cast<int> (std::clamp (beats, -2147483648.0, 2147483647.0));
}

bool isUsable (double seconds, double bpm)
{
    return std::isfinite (seconds) && std::isfinite (bpm) && seconds > 0.0 && bpm > 0.0;
}

/** The start of a share of the video: the nearest whole beat, then the
    nearest whole bar. Never before 0. */
ScoreTime startAtShare (double share, double seconds, double bpm)
{
    const auto beats = std::round (seconds * share / (60.0 / bpm));
    const auto bar = std::max (0, toBeatCount (std::round (beats / 4.0)));
    ScoreTime time;
    time.bar = bar;
    return time;
}

/** Where rounding to bars or even beats put sections on top of each other
    (or left the last one no time before the end of the video), the starts
    are moved apart: each section gets at least 2 beats, or the whole beats
    the video has per section when it is shorter than that. Starts already
    apart stay where they are; a video with less than a beat per section
    keeps its starts as they came. The starts are in start order. */
void keepSectionsApart (std::vector<ScoreTime>& starts, double seconds, double bpm)
{
    const auto count = static_cast<int> (starts.size());

    if (count == 0)
        return;

    const auto totalBeats = toBeatCount (std::round (seconds / (60.0 / bpm)));
    const int64_t gap = std::min (2, totalBeats / count);

    if (gap < 1)
        return;

    std::vector<int64_t> beats;

    for (const auto& start : starts)
        beats.push_back (toBeatCount (std::floor (start.toBeats())));

    bool apart = totalBeats - beats.back() >= gap;

    for (size_t i = 1; i < beats.size(); ++i)
        apart = apart && beats[i] - beats[i - 1] >= gap;

    if (apart)
        return;

    // Later sections make room after earlier ones, then the end of the video
    // pushes back the ones that ran past it; gap * count beats fit, so no
    // start goes before 0.
    for (size_t i = 1; i < beats.size(); ++i)
        beats[i] = std::max (beats[i], beats[i - 1] + gap);

    beats.back() = std::min (beats.back(), static_cast<int64_t> (totalBeats - gap));

    for (size_t i = beats.size() - 1; i-- > 0;)
        beats[i] = std::min (beats[i], beats[i + 1] - gap);

    for (size_t i = 0; i < starts.size(); ++i)
        starts[i] = scoreTimeFromBeats (static_cast<int> (beats[i]));
}

std::vector<double> defaultShares (int count, double seconds, double before)
{
    static const double longVideo[] = { 0.0, 0.2, 0.48, 0.84, 1.0 };
    static const double shortVideo[] = { 0.0, 0.2, 0.58, 1.0 };

    const auto* table = seconds > 20.0 ? longVideo : shortVideo;
    const int tableSize = seconds > 20.0 ? 5 : 4;
    std::vector<double> shares;

    for (int i = 0; i < count; ++i)
    {
        if (count <= tableSize)
            shares.push_back (table[i] * before);
        else
            shares.push_back (before * i / (count - 1));
    }

    return shares;
}
} // namespace

bool isDefaultLayout (const std::vector<ScoreTime>& starts)
{
    return std::all_of (starts.begin(), starts.end(), [] (const ScoreTime& t)
                        { return toBeatCount (t.toBeats()) == 0; });
}

double shareBeforeLastNineBeats (double seconds, double bpm)
{
    if (! isUsable (seconds, bpm))
        return 0.0;

    return std::max (0.0, 1.0 - (60.0 / bpm * 9.0) / seconds);
}

std::vector<ScoreTime> defaultLayoutStarts (int count, double seconds, double bpm)
{
    std::vector<ScoreTime> starts (static_cast<size_t> (std::max (0, count)));

    if (! isUsable (seconds, bpm))
        return starts;

    const auto shares = defaultShares (count, seconds, shareBeforeLastNineBeats (seconds, bpm));

    for (size_t i = 0; i < starts.size(); ++i)
        starts[i] = startAtShare (shares[i], seconds, bpm);

    return starts;
}

SectionRetiming retimeSections (const std::vector<ScoreTime>& starts, SectionPlacement placement,
                                double seconds, double bpm, double oldBpm, double oldSeconds)
{
    SectionRetiming result;
    result.starts = starts;

    if (placement == SectionPlacement::keepBeats || ! isUsable (seconds, bpm))
        return result;

    // The tempo and length of the last rebuild are 0 until a rebuild had a
    // video length; dividing by them would give starts that are not numbers.
    if (! (oldBpm > 0.0) || ! std::isfinite (oldBpm))
        oldBpm = bpm;

    if (! (oldSeconds > 0.0) || ! std::isfinite (oldSeconds))
        oldSeconds = seconds;

    if (placement == SectionPlacement::keepSeconds)
    {
        for (auto& start : result.starts)
        {
            const auto secs = static_cast<float> (start.toBeats() * 60.0 / oldBpm);
            const auto beats = std::round (secs / seconds * seconds / (60.0 / bpm));
            const auto even = std::max (0, 2 * toBeatCount (std::round (beats / 2.0)));
            start = scoreTimeFromBeats (even);
        }

        keepSectionsApart (result.starts, seconds, bpm);
        return result;
    }

    if (isDefaultLayout (starts))
    {
        auto count = static_cast<int> (starts.size());

        if (seconds <= 20.0 && count > 3)
        {
            result.removeFourth = true;
            --count;
        }

        result.starts = defaultLayoutStarts (count, seconds, bpm);
        result.brandMelodySection = count > 2 ? 2 : -1;
        keepSectionsApart (result.starts, seconds, bpm);
        return result;
    }

    for (auto& start : result.starts)
    {
        const auto share = (start.toBeats() * 60.0 / oldBpm) / oldSeconds;
        start = startAtShare (share, seconds, bpm);
    }

    keepSectionsApart (result.starts, seconds, bpm);
    return result;
}
