#pragma once

#include "model/project/ScoreTime.h"

#include <vector>

/**
    Where the sections of a project go when the song is rebuilt for a new
    video length or a new tempo. Pure arithmetic on section starts; the
    editor applies the result to the project.

    Times: a start in beats is 4 * bar + beat + offset; in seconds it is
    beats * 60 / bpm. round() rounds halves away from zero and the divisions
    inside it are in floating point.
*/

/** How a rebuild moves the sections. */
enum class SectionPlacement
{
    keepBeats,   ///< bars and beats stay (an opened or restored project)
    keepSeconds, ///< each start keeps its time in seconds, snapped to an even beat of the new tempo (a package change)
    keepShares   ///< each start keeps its share of the video, snapped to a whole bar (a new video)
};

/** The outcome of retimeSections for a list of sections in start order. */
struct SectionRetiming
{
    /** True when the default layout of a short video (20 s or less) first
        removes the fourth section (index 3); starts then holds one entry
        fewer. */
    bool removeFourth = false;

    /** The new start of every section kept, in order; never negative. */
    std::vector<ScoreTime> starts;

    /** The section the default layout gives the brand melody (index 2), or
        -1 when no brand melody is to be set. */
    int brandMelodySection = -1;
};

/** True when every start lies within a beat of 0 (whole beats truncated to
    0), as in a new project: its sections are then spread by the default
    layout. */
bool isDefaultLayout (const std::vector<ScoreTime>& starts);

/** The part of a video of the given length before its last 9 beats at the
    tempo, as a share of the whole: 1 - (60 / bpm * 9) / seconds, never below
    0 (a video shorter than 9 beats puts every section at its start). */
double shareBeforeLastNineBeats (double seconds, double bpm);

/** The default layout of count sections over a video: shares 0, 0.2h, 0.48h,
    0.84h and h of it, or 0, 0.2h, 0.58h and h for a video of 20 s or less
    (h = shareBeforeLastNineBeats), the first count of them; more sections
    than shares are spread evenly over 0 ... h. Each start is the nearest
    whole beat, then the nearest whole bar (beat 0, offset 0). Without a
    positive length and tempo every start is 0. */
std::vector<ScoreTime> defaultLayoutStarts (int count, double seconds, double bpm);

/** The new starts of sections for a video of `seconds` at `bpm`.
    keepShares: the default layout when isDefaultLayout (starts) (removing
    the fourth section first for a video of 20 s or less, and giving the
    third the brand melody), else each start's share of the old video
    (oldSeconds at oldBpm) at the new length, to the nearest bar.
    keepSeconds: each start's time at oldBpm, at the new tempo to the nearest
    even beat. keepBeats: the starts as they are.
    An oldBpm of 0 (no rebuild with a known length yet) counts as bpm, an
    oldSeconds of 0 as seconds. Without a positive length and tempo, the
    starts are kept. Every start returned is at or after 0.
    keepShares and keepSeconds never leave a section without time where the
    video can hold them all: where the rounding puts two starts closer than
    2 beats (or the last start less than 2 beats before the end of the
    video), the starts are moved apart to 2 beats each, or to the whole
    beats the video has per section when it is shorter than that. */
SectionRetiming retimeSections (const std::vector<ScoreTime>& starts, SectionPlacement placement,
                                double seconds, double bpm, double oldBpm, double oldSeconds);
