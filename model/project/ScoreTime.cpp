#include "ScoreTime.h"

#include "model/project/ProjectLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

double ScoreTime::toBeats() const noexcept
{
    // Widened so that a bar read from a file cannot overflow.
    return static_cast<double> (4 * static_cast<int64_t> (bar) + beat) + offset;
}

double ScoreTime::toSeconds (double bpm) const noexcept
{
    return (60.0 / bpm) * toBeats();
}

std::string formatScoreTime (const ScoreTime& time)
{
    if (time.bar == 0 && time.beat == 0)
        return {};

    return std::to_string (time.bar) + "." + std::to_string (time.beat);
}

ScoreTime parseScoreTime (const std::string& text)
{
    ScoreTime result;

    if (text.empty())
        return result;

    // A '.' at the very end adds no token; one with nothing before it adds an
    // empty token, which std::stoi refuses.
    std::vector<std::string> tokens;
    size_t start = 0;

    for (;;)
    {
        const auto dot = text.find ('.', start);

        if (dot == std::string::npos)
        {
            if (start < text.size())
                tokens.push_back (text.substr (start));
            break;
        }

        tokens.push_back (text.substr (start, dot - start));
        start = dot + 1;
    }

    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const auto value = std::stoi (tokens[i]);

        if (i == 0)
            result.bar = value;
        else
            result.beat = value;
    }

    return result;
}

ScoreTime parseStoredScoreTime (const std::string& text)
{
    const auto time = parseScoreTime (text);

    if (std::abs (time.toBeats()) > maximumScoreBeats)
        throw std::out_of_range ("Score time out of range: " + text);

    return time;
}

ScoreTime scoreTimeFromBeats (int beats)
{
    ScoreTime result;
    result.bar = static_cast<int> (std::floor (beats * 0.25));
    result.beat = beats - 4 * result.bar;
    return result;
}

ScoreTime scoreTimeFromSeconds (double bpm, double seconds)
{
    const auto beats = std::round (seconds / (60.0 / bpm));

    // A tempo of 0 or a time that is not a number must not reach the int
    // conversion, where it would be undefined.
    if (! std::isfinite (beats))
        return {};

    return scoreTimeFromBeats (static_cast<int> (std::clamp (beats, -2147483648.0, 2147483647.0)));
}
