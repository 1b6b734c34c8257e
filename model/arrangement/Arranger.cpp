/*
 * Turns sections into score parts and the parts into timed events. Filling a part picks its name,
 * theme and samples from shuffled candidates; layout then walks the parts in order, taking the
 * start of the next part as the end of the current one, so parts must be sorted by start. Both
 * steps work on the shared Score, and nextEvent reads the laid-out events through a cursor that
 * layout resets. Changing a part or the duration does not alter existing events until layoutEvents
 * runs again.
 */
#include "Arranger.h"

#include "model/catalogue/Package.h"
#include "model/arrangement/RandomSource.h"
#include "model/catalogue/Sample.h"
#include "model/catalogue/SampleShuffle.h"
#include "model/arrangement/ScorePartRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

namespace
{
constexpr int maxFillTrials = 10;
constexpr int maxNameAttempts = 5;

bool contains (const std::vector<Sample*>& samples, const Sample* sample)
{
    return std::find (samples.begin(), samples.end(), sample) != samples.end();
}

bool isLoop (const Sample& sample)
{
    return sample.sampleType == SampleType::loop;
}

// These samples are timed backwards from the start of the following part, so layoutPart leaves
// them out of the last part, which has none.
bool endsOnNextPart (const Sample& sample)
{
    return sample.eventType == EventType::riser || sample.eventType == EventType::fill;
}

// Beat counts come from doubles that a damaged score or catalogue can make
// huge or not a number; converting those to int would be undefined.
int toIntClamped (double value)
{
    // Tested first because NaN compares false with both bounds, so clamp would hand it through to
    // the cast.
    if (std::isnan (value))
        return 0;

    return static_cast<int> (std::clamp (value, -2147483648.0, 2147483647.0));
}

int64_t toInt64Clamped (double value)
{
    if (std::isnan (value))
        return 0;

    // The bounds stay just inside the int64_t range: its maximum is not exact as a double and
    // would round up to a value that no longer fits.
    return static_cast<int64_t> (std::clamp (value, -9.2e18, 9.2e18));
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -7 / 2 gives -3 with a
// remainder, so the result becomes -4. The denominator must not be zero.
int64_t floorDivide (int64_t numerator, int64_t denominator)
{
    const auto quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

/*  Where a loop that does not fill its part a whole number of times is cut:
    at a transient (of any repetition) whose approach, the point a fraction of
    the way from the candidate before it, still lies within the part. The
    candidates are walked from the end without being listed, since a short
    sample in a long part has very many.
    Returns the cut in frames, or nothing when no candidate qualifies. */
std::optional<int64_t> findTransientCut (const Sample& sample, int64_t partFrames)
{
    // The caller has to ensure a positive length and at least one transient, as both are used as
    // divisors. With 88200 frames, transients at 0 and 44100 and a part of 110250 frames,
    // repetitions is 1 and the candidates are 0, 44100, 88200, 132300 and 176400.
    const auto frameLength = sample.lengthInSamples;
    const auto& transients = sample.transients;
    const auto transientCount = static_cast<int64_t> (transients.size());
    const auto repetitions = std::max<int64_t> (floorDivide (partFrames, frameLength), 0);
    const auto candidateCount = (repetitions + 1) * transientCount + 1;
    const float approach = sample.loopType == LoopType::melody ? 0.95f : 0.6f;

    auto candidate = [&] (int64_t index)
    {
        // The final candidate is the end of the last repetition, which is not in the transient
        // list.
        if (index == candidateCount - 1)
            return (repetitions + 1) * frameLength;

        return transients[static_cast<std::size_t> (index % transientCount)] + (index / transientCount) * frameLength;
    };

    // The latest qualifying candidate wins. In the example with an approach of 0.6, 176400 gives
    // 158760 and 132300 gives 114660, both past 110250; 88200 gives 70560 and is returned. The
    // walk stops at 1 because candidate 0 has none before it to approach from.
    for (auto index = candidateCount - 1; index >= 1; --index)
    {
        // Negative transients would put a cut before the sample's start.
        if (candidate (index) < 0)
            continue;

        const auto c = static_cast<float> (candidate (index));
        const auto p = static_cast<float> (candidate (index - 1));
        const auto x = p + approach * (c - p);

        // Negative transients can put the approach before the sample's
        // start: it counts as frame 0 (a negative float has no unsigned value).
        const auto approachFrame = x > 0.0f ? toInt64Clamped (static_cast<double> (x)) : int64_t { 0 };

        if (approachFrame <= partFrames)
            return candidate (index);
    }

    return std::nullopt;
}
} // namespace

//==============================================================================
Arranger::Arranger (Score* scoreToArrange, double beatsPerMinute, double durationInSeconds)
    : bpm (beatsPerMinute), duration (durationInSeconds), score (scoreToArrange), shuffle (shuffleSamples)
{
}

// Moves only the end of the last part, and only at the next layout.
void Arranger::setDuration (double seconds)
{
    duration = seconds;
}

// An empty function is allowed: fillPart then leaves the candidates in the order given.
void Arranger::setShuffle (Shuffle newShuffle)
{
    shuffle = std::move (newShuffle);
}

//==============================================================================
void Arranger::regenerate (std::vector<Sample*> samples, std::vector<Section> sections, bool rebuild, bool reshuffle)
{
    if (! rebuild)
        return;

    auto& parts = score->parts;
    parts.clear();

    // All parts are created before one is filled, because fillPart finds a part by its address in
    // this vector and looks at its neighbours; growing the vector in between would move them.
    for (const auto& section : sections)
        parts.push_back (makeScorePart (section));

    for (auto& part : parts)
        fillPart (part, samples, reshuffle);

    layoutEvents();
}

// Brings the parts in line with the sections while keeping what was already chosen: a part whose
// section id is still present gets the new section data but keeps its name, theme and samples. New
// sections are filled, and parts without a section are dropped.
void Arranger::updateFromSections (std::vector<Sample*> samples, std::vector<Section> sections)
{
    auto& parts = score->parts;

    for (const auto& section : sections)
    {
        bool found = false;

        for (auto& part : parts)
        {
            if (part.section.id == section.id)
            {
                part.section = section;
                found = true;
            }
        }

        if (! found)
        {
            auto part = makeScorePart (section);
            // Filled before it joins the list, so fillPart does not find it there: its name is
            // compared only with that of the part now at the end, and isLast is left alone.
            fillPart (part, samples, true);
            parts.push_back (std::move (part));
        }
    }

    parts.erase (std::remove_if (parts.begin(), parts.end(),
                                 [&sections] (const ScorePart& part)
                                 {
                                     return std::none_of (sections.begin(), sections.end(),
                                                          [&part] (const Section& s) { return s.id == part.section.id; });
                                 }),
                 parts.end());

    // Callers address a part by its section's index, and sections with equal
    // starts keep their order, so parts with equal starts must keep theirs.
    std::stable_sort (parts.begin(), parts.end(), compareScorePartsByStart);

    // Recomputed for the whole list, since adding, removing and sorting can each change which part
    // is last.
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i].isLast = i + 1 == parts.size();
}

// The index counts parts in their current order. An invalid one throws before anything is changed.
void Arranger::reshufflePart (std::vector<Sample*> samples, int index)
{
    auto& parts = score->parts;

    if (index < 0 || static_cast<std::size_t> (index) >= parts.size())
        throw std::out_of_range ("invalid vector subscript");

    fillPart (parts[static_cast<std::size_t> (index)], std::move (samples), true);
}

void Arranger::fillPart (ScorePart& part, std::vector<Sample*> samples, bool reshuffle)
{
    // Copied before resetPart runs, so that each trial can be compared with the loops the part had
    // on entry.
    const auto oldLoops = part.loopList;
    const auto names = part.section.partNames;

    auto& parts = score->parts;
    const auto partCount = parts.size();
    std::size_t index = 0;

    // Compares addresses, not contents. For a part outside the list, index ends at partCount,
    // which leaves isLast untouched and makes the list's last part the previous one.
    while (index < partCount && &parts[index] != &part)
        ++index;

    if (index + 1 == partCount)
        part.isLast = true;
    else if (index < partCount)
        part.isLast = false;

    const ScorePart* previous = index > 0 ? &parts[index - 1] : nullptr;
    const ScorePart* next = index + 1 < partCount ? &parts[index + 1] : nullptr;

    // Fills the part again while the result looks too much like the old one, and accepts the tenth
    // trial whatever it holds. Each trial starts from the full sample list, because chooseTheme
    // removes entries from its copy.
    for (int trial = 1;; ++trial)
    {
        auto candidates = samples;
        resetPart (part);

        if (reshuffle && shuffle != nullptr)
            shuffle (candidates);

        // Stable, so that the kick-tagged group keeps the bass lines first.
        if (part.section.type == Climax)
        {
            std::stable_sort (candidates.begin(), candidates.end(), bassLineFirst);
            // The second sort decides first, so the order becomes kick-tagged bass lines, other
            // kick-tagged samples, other bass lines, then the rest. Swapping the two sorts would
            // put bass lines without a kick ahead of kicks.
            std::stable_sort (candidates.begin(), candidates.end(), kickFirst);
        }

        chooseName (part, names, reshuffle, previous, next);

        if (part.section.type != SonicLogo)
            chooseTheme (part, candidates);

        fillLists (part, candidates);

        // A repeat needs all three: the same number of loops, at least one loop, and a first loop
        // that was already in the old list. An empty loop list therefore ends the trials.
        const bool leadsWithAnOldLoop = part.loopList.size() == oldLoops.size()
                                     && ! part.loopList.empty()
                                     && contains (oldLoops, part.loopList.front());

        if (! leadsWithAnOldLoop || trial >= maxFillTrials)
            break;
    }
}

// Compares exact beat values, without tolerance, and returns the first match. The pointer goes
// into the parts vector and is invalid once parts are added, removed or sorted.
ScorePart* Arranger::findPartAt (const ScoreTime& time)
{
    for (auto& part : score->parts)
        if (part.section.scoreTime.toBeats() == time.toBeats())
            return &part;

    return nullptr;
}

//==============================================================================
void Arranger::chooseName (ScorePart& part, const std::vector<std::string>& names, bool reshuffle,
                           const ScorePart* previous, const ScorePart* next)
{
    const auto nameCount = names.size();

    if (nameCount == 0)
        return;

    if (! reshuffle)
    {
        // Without reshuffling the choice is fixed: the second name, or the only one when the
        // remainder makes the index 0.
        part.currentPartName = names[1 % nameCount];
        return;
    }

    // Tries for a name that differs from both neighbours. If five draws fail, as they do when the
    // only name equals a neighbour's, the last draw stays.
    for (int attempt = 0; attempt < maxNameAttempts; ++attempt)
    {
        std::size_t chosen = 0;

        if (nameCount >= 2)
        {
            // Rejecting the few lowest values makes every index equally likely.
            const auto k = static_cast<uint32_t> (nameCount);
            // The unsigned wrap gives 2^32 - k, so for three names this is 4294967293 % 3 = 1 and
            // only a draw of 0 is repeated. For a power of two it is 0 and no draw is repeated.
            const auto threshold = (0u - k) % k;
            uint32_t r = 0;

            do
                r = static_cast<uint32_t> (crtRand());
            while (r < threshold);

            chosen = r % k;
        }

        part.currentPartName = names[chosen];

        const bool differsFromPrevious = previous == nullptr || part.currentPartName != previous->currentPartName;
        const bool differsFromNext = next == nullptr || part.currentPartName != next->currentPartName;

        if (differsFromPrevious && differsFromNext)
            return;
    }
}

void Arranger::chooseTheme (ScorePart& part, std::vector<Sample*>& candidates)
{
    // Each pass takes its kind of sample out of the candidates, whether or
    // not one of them became the theme.
    auto takeOut = [&part, &candidates] (auto isKind)
    {
        std::vector<Sample*> rest;
        rest.reserve (candidates.size());

        for (auto* sample : candidates)
        {
            // Null entries are passed on to the rest here; fillLists skips them later.
            if (sample != nullptr && isKind (*sample))
            {
                if (part.theme == nullptr)
                    trySetTheme (part, *sample);
            }
            else
            {
                rest.push_back (sample);
            }
        }

        candidates = std::move (rest);
    };

    takeOut ([] (const Sample& s) { return s.isTheme; });

    // Melody loops leave the candidates only when the first pass found no theme. Otherwise they
    // stay and can still enter the part's lists.
    if (part.theme == nullptr)
        takeOut ([] (const Sample& s) { return s.loopType == LoopType::melody; });
}

void Arranger::fillLists (ScorePart& part, const std::vector<Sample*>& candidates)
{
    for (auto* sample : candidates)
    {
        // Tested before each sample, so candidates near the front take precedence and a part that
        // is already full gets nothing more.
        if (isFull (part))
            return;

        if (sample != nullptr)
            tryAdd (part, *sample);
    }
}

//==============================================================================
void Arranger::layoutEvents()
{
    // Cursor and events are reset before the tempo test, so an unusable tempo leaves an empty
    // score rather than events from an earlier layout.
    eventCursor = 0;
    score->events.clear();

    // Every length in beats divides by the beat's duration.
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return;

    const auto endOfMusic = scoreTimeFromSeconds (bpm, duration).toBeats();

    for (std::size_t i = 0; i < score->parts.size(); ++i)
        layoutPart (i, endOfMusic);
}

// Creates the events of one part: loops first, then one-shots, then the theme. They are appended
// in that order, not by start time. The last part ends at endOfMusic instead of at a following
// part.
void Arranger::layoutPart (std::size_t partIndex, double endOfMusic)
{
    const auto& parts = score->parts;
    const auto& part = parts[partIndex];
    const bool lastPart = partIndex + 1 == parts.size();

    const auto partStart = part.section.scoreTime.toBeats();
    const auto nextStart = lastPart ? endOfMusic : parts[partIndex + 1].section.scoreTime.toBeats();
    const auto partLength = toIntClamped (std::trunc (nextStart - partStart));
    const auto secondsPerBeat = 60.0 / bpm;

    auto toPlace = part.loopList;
    toPlace.insert (toPlace.end(), part.eventList.begin(), part.eventList.end());

    if (part.section.usesTheme && part.theme != nullptr)
        toPlace.push_back (part.theme);

    for (auto* sample : toPlace)
    {
        // A sample without a length or a rate was never read from its file.
        if (sample == nullptr || sample->lengthInSamples <= 0 || ! (sample->sampleRate > 0.0))
            continue;

        if (lastPart && endsOnNextPart (*sample))
            continue;

        // Rounded to whole beats: 88200 frames at 44100 per second last 2 seconds, which at 120
        // beats per minute is 4 beats.
        const auto lengthInBeats = toIntClamped (std::round (static_cast<double> (sample->lengthInSamples)
                                                             / sample->sampleRate / secondsPerBeat));
        const auto riserPoint = sample->riserPoint.toBeats();
        auto start = part.section.scoreTime;

        // A riser point takes precedence over the event type and lands on the next part's start:
        // with that start at beat 32 and a riser point of 6, the sample begins at beat 26.
        if (riserPoint != 0.0)
        {
            start = scoreTimeFromBeats (toIntClamped (std::trunc (nextStart - riserPoint)));
        }
        else if (endsOnNextPart (*sample))
        {
            // Without a riser point the sample's end meets the next part: a length of 4 beats
            // before beat 32 starts at 28.
            start = scoreTimeFromBeats (toIntClamped (std::trunc (nextStart - lengthInBeats)));
        }
        else if (sample->eventType == EventType::phrase)
        {
            const auto latestStart = toIntClamped (std::trunc (nextStart - lengthInBeats));

            // A phrase that leaves no room to move keeps the part's own start.
            if (latestStart > partStart)
                start = scoreTimeFromBeats (randomInt (toIntClamped (std::trunc (partStart)), latestStart));
        }

        // Counting back can reach before beat 0, as with a next start of 4 and a riser point of 6.
        // Such a sample gets no event.
        if (start.toBeats() < 0.0)
            continue;

        const auto frameLength = sample->lengthInSamples;
        // Part length in the sample's own frames: 16 beats at 120 beats per minute and 44100
        // frames per second are 352800 frames, with 22050 per beat.
        const auto partFrames = static_cast<int64_t> (toIntClamped (std::floor (partLength * secondsPerBeat * sample->sampleRate)));
        const auto framesPerBeat = static_cast<int64_t> (toIntClamped (secondsPerBeat * sample->sampleRate));

        auto loopLength = scoreTimeFromBeats (partLength);
        auto fadeOut = 0.0;

        // A part holding a whole number of repetitions needs no cut and keeps its full length, as
        // 352800 does with a loop of 88200. framesPerBeat is tested because it becomes a divisor
        // below.
        if (partFrames % frameLength != 0 && sample->transients.size() >= 2 && framesPerBeat > 0)
        {
            const auto cut = findTransientCut (*sample, partFrames);

            if (cut.has_value())
                fadeOut = sample->loopType == LoopType::drums ? 0.0625 : 0.125;

            // A cut may lie beyond the part, since only its approach has to fall inside, so it is
            // limited to the part's end. Without a cut the loop runs to that end with no fade.
            const auto cutFrames = std::min (cut.value_or (partFrames), partFrames);
            const auto beats = floorDivide (cutFrames, framesPerBeat);

            loopLength = scoreTimeFromBeats (static_cast<int> (beats));
            // The remainder becomes a fraction of a beat: 100000 frames at 22050 per beat give 4
            // beats and 11800 / 22050, about 0.535.
            loopLength.offset = static_cast<double> (cutFrames - beats * framesPerBeat) / static_cast<double> (framesPerBeat);
        }

        ScoreEvent event;
        event.start = start;
        event.length = isLoop (*sample) ? loopLength : scoreTimeFromBeats (lengthInBeats);
        event.sample = sample;
        event.fadeOutTime.offset = fadeOut;
        score->events.push_back (event);
    }
}

// Hands out events one at a time and returns null at the end, until a new layout resets the
// cursor. That layout also clears the vector, so earlier pointers must not be kept across it.
ScoreEvent* Arranger::nextEvent()
{
    if (eventCursor < 0 || static_cast<std::size_t> (eventCursor) >= score->events.size())
        return nullptr;

    return &score->events[static_cast<std::size_t> (eventCursor++)];
}

//==============================================================================
bool bassLineFirst (const Sample* a, const Sample* b)
{
    // Null counts as not a bass line. Two samples of the same kind compare false both ways, which
    // std::stable_sort needs to keep their order.
    auto isBassLine = [] (const Sample* s) { return s != nullptr && s->loopType == LoopType::bassLine; };
    return isBassLine (a) && ! isBassLine (b);
}

bool kickFirst (const Sample* a, const Sample* b)
{
    auto hasKick = [] (const Sample* s)
    {
        return s != nullptr && std::find (s->instruments.begin(), s->instruments.end(), "kick") != s->instruments.end();
    };

    return hasKick (a) && ! hasKick (b);
}

bool compareScorePartsByStart (const ScorePart& a, const ScorePart& b)
{
    return a.section.scoreTime.toBeats() < b.section.scoreTime.toBeats();
}

// Both bounds are included: 4 and 28 give a span of 25, so the remainder adds 0 to 24. When a is
// not below b, no random number is drawn.
int randomInt (int a, int b)
{
    if (a >= b)
        return a;

    // The span is formed wide: b - a + 1 overflows int for far-apart bounds.
    const auto span = static_cast<int64_t> (b) - a + 1;
    return static_cast<int> (a + crtRand() % span);
}

//==============================================================================
std::vector<std::string> candidatePartNames (ScorePartType type,
                                             const std::vector<std::string>& allNames,
                                             const std::vector<std::string>& introParts,
                                             const std::vector<std::string>& climaxParts)
{
    // An empty intro list falls through to the rules below instead of leaving the section without
    // names.
    if ((type == Start || type == BuildDown) && ! introParts.empty())
        return introParts;

    if (type == Climax && ! climaxParts.empty())
        return climaxParts;

    // Other sections avoid the names reserved for intro and climax: from A, B, C and D with intro
    // A and climax D, B and C remain. The result can be empty, in which case chooseName leaves the
    // part's name as it is.
    if (allNames.size() >= 4 && ! climaxParts.empty())
    {
        auto isListed = [] (const std::vector<std::string>& list, const std::string& name)
        {
            return std::find (list.begin(), list.end(), name) != list.end();
        };

        std::vector<std::string> others;

        for (const auto& name : allNames)
            if (! isListed (climaxParts, name) && ! isListed (introParts, name))
                others.push_back (name);

        return others;
    }

    return allNames;
}

// Has to run before the section's part is filled, because fillPart draws its names from partNames.
void assignCandidatePartNames (Package& package, Section& section)
{
    const auto samples = collectSamples (package);

    section.partNames = candidatePartNames (section.type, collectPartNames (samples),
                                            package.introParts, package.climaxParts);
}

// Returns a copied list, so adding the logo does not change package.samples. The pointers do not
// own their samples, and the logo's is valid only while the package keeps it.
std::vector<Sample*> collectSamples (Package& package)
{
    auto samples = package.samples;

    // The logo's own types are overwritten here, so layout treats it neither as a loop nor as a
    // sample that must end on the next part.
    if (package.sonicLogo != nullptr)
    {
        package.sonicLogo->sampleType = SampleType::event;
        package.sonicLogo->eventType = EventType::sonicSignature;
        samples.push_back (package.sonicLogo.get());
    }

    return samples;
}
