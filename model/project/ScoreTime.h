#pragma once

#include <string>

/** A musical position: bar and beat (4 beats to the bar) plus a fraction of a
    beat. The offset takes part in ordering but is never written as text. */
struct ScoreTime
{
    int bar = 0;
    int beat = 0;
    double offset = 0.0;

    /** The position in beats: 4 * bar + beat + offset. This is the order key. */
    double toBeats() const noexcept;

    /** The position in seconds at the given tempo (beats per minute). */
    double toSeconds (double bpm) const noexcept;
};

/** Text form "bar.beat" (e.g. "2.3", "-1.3"); the empty text when bar and beat
    are both 0. The offset is dropped. */
std::string formatScoreTime (const ScoreTime& time);

/** Reads the text form. The empty text gives {0, 0}. The text is split at
    every '.': the first token is the bar, every later one overwrites the beat.
    Tokens convert as std::stoi does (leading blanks, sign, digits; trailing
    characters ignored).
    @throws std::invalid_argument for a token without digits
    @throws std::out_of_range for a value outside the int range */
ScoreTime parseScoreTime (const std::string& text);

/** parseScoreTime for a time stored in a project, which also refuses a time
    farther than maximumScoreBeats (ProjectLimits.h) from 0.
    @throws std::invalid_argument for a token without digits
    @throws std::out_of_range for a value outside the int range or a time
            out of that range */
ScoreTime parseStoredScoreTime (const std::string& text);

/** The position nearest to a time in seconds, rounded to whole beats (halves
    away from zero); beat is always 0 ... 3, so negative times give a negative
    bar. */
ScoreTime scoreTimeFromSeconds (double bpm, double seconds);

/** The position of a whole count of beats, with beat in 0 ... 3. */
ScoreTime scoreTimeFromBeats (int beats);
