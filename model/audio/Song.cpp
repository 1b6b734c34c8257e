#include "Song.h"

#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"
#include "model/audio/VectorOperations.h"
#include "platform/audio/AudioFormats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{
constexpr auto largestInt = static_cast<double> (std::numeric_limits<int>::max());

/** max (0, floor (beats * (60 / bpm) * rate)) as a 32-bit count; a tempo or
    time that gives no finite number is 0, a position past the int range the
    largest int. */
int samplePosition (double beats, double bpm, double rate)
{
    const auto position = std::floor (beats * (60.0 / bpm) * rate);

    if (! (position > 0.0))
        return 0;

    return position >= largestInt ? std::numeric_limits<int>::max() : static_cast<int> (position);
}

int samplePosition (const ScoreTime& time, double bpm, double rate)
{
    return samplePosition (time.toBeats(), bpm, rate);
}

/** The position of an event's end: the whole beats of start + length (as a
    ScoreTime sum keeps them), plus both offsets. */
int eventEndPosition (const ScoreEvent& event, double bpm, double rate)
{
    const auto sum = event.start.toBeats() + event.length.toBeats();
    const auto wholeBeats = std::isfinite (sum) ? std::trunc (std::clamp (sum, -largestInt, largestInt)) : 0.0;
    return samplePosition (wholeBeats + (event.start.offset + event.length.offset), bpm, rate);
}

/** Multiplies data[i] by (1 - (firstIndex + i) / N)^2 for i < count, the
    curve worked out in single precision as a ramp (slope -1/N) squared. */
void applyFadeCurve (float* data, int64_t count, int64_t firstIndex, float slope)
{
    for (int64_t i = 0; i < count; ++i)
    {
        const auto r = 1.0f + slope * static_cast<float> (firstIndex + i);
        data[i] *= r * r;
    }
}

struct EventSpan
{
    int start = 0;        ///< first sample in the track
    int length = 0;       ///< samples the event lasts
    int audible = 0;      ///< samples that remain after the cut at the song's end
    int loopIn = 0;
    int loopOut = 0;
    int fade = 0;
};

/** Samples per channel of a render block: the block of every channel stays
    in the core's own cache while its events are added and its peak taken. */
constexpr int64_t renderBlockSize = 16384;

/**
    One event on its way through the render blocks. The arithmetic is that of
    building the event in a buffer of its own (loop passes, then the fade),
    cutting it at the song's end and adding it, without that buffer; the
    passes are followed block by block, so each block adds exactly the
    event's samples that fall into it.
*/
class PlacedEvent
{
public:
    PlacedEvent (const ResampledSample& sampleData, bool loops, const EventSpan& eventSpan, size_t scoreIndex)
        : order (scoreIndex)
        , data (sampleData)
        , isLoop (loops)
        , span (eventSpan)
        , passEnd (span.loopOut > 0 ? static_cast<int64_t> (span.loopOut) : static_cast<int64_t> (data.length))
        , fadeStart (span.fade > 0 ? std::max<int64_t> (span.length - span.fade, 0) : span.length)
        , fadeSlope (span.fade > 0 ? static_cast<float> (-1.0 / span.fade) : 0.0f)
    {
    }

    int64_t first() const noexcept    { return span.start; }
    int64_t end() const noexcept      { return static_cast<int64_t> (span.start) + span.audible; }

    /** Adds the event's samples at the track positions [from, to) into the
        first channels of the track; each call must start where the last one
        ended. */
    void addInto (Track& track, uint64_t channels, int64_t from, int64_t to)
    {
        const auto m = static_cast<int64_t> (data.length);
        const auto low = std::max<int64_t> (from - span.start, 0);
        const auto high = std::min<int64_t> (to - span.start, span.audible);

        while (! finished && written < high)
        {
            const auto passStart = pass == 0 ? int64_t { 0 } : static_cast<int64_t> (span.loopIn);
            const auto count = std::max<int64_t> (0, std::min (std::max<int64_t> (0, passEnd - passStart), span.length - written));
            const auto copied = passStart < m ? std::min (count, m - passStart) : int64_t { 0 };
            const auto copyEnd = std::min (written + copied, static_cast<int64_t> (span.audible));
            const auto addFrom = std::max (written, low);
            const auto addTo = std::min (copyEnd, high);

            if (addFrom < addTo)
                addPart (track, channels, passStart + (addFrom - written), addFrom, addTo);

            // A pass that goes on past this block is taken up again by the next.
            if (written + count > high)
                break;

            written += count;
            ++pass;

            // A pass that cannot advance (its end at or before its start) ends
            // the event; the rest of it stays silent.
            finished = ! isLoop || count == 0;
        }
    }

    size_t order;   ///< the event's place in the score

private:
    /** Adds data from sourceStart at the event's positions [from, to), the
        part from fadeStart on faded. */
    void addPart (Track& track, uint64_t channels, int64_t sourceStart, int64_t from, int64_t to) const
    {
        const auto plainEnd = std::clamp (fadeStart, from, to);

        for (uint64_t ch = 0; ch < channels; ++ch)
        {
            const auto* source = data.channels[ch] + sourceStart;
            auto* target = track.getChannel (ch) + span.start + from;

            vectorAdd (target, source, target, static_cast<int> (plainEnd - from));

            for (auto i = plainEnd; i < to; ++i)
            {
                auto value = source[i - from];
                applyFadeCurve (&value, 1, i - fadeStart, fadeSlope);
                target[i - from] += value;
            }
        }
    }

    const ResampledSample& data;
    bool isLoop;
    EventSpan span;
    int64_t passEnd, fadeStart;
    float fadeSlope;

    int64_t pass = 0;      ///< the pass under way
    int64_t written = 0;   ///< the event position where it starts
    bool finished = false;
};
} // namespace

//==============================================================================
Song::Song (SongDelegate* songDelegate, std::shared_ptr<ResampledSampleCache> cache)
    : delegate (songDelegate)
    , scratch (static_cast<size_t> (scratchSize), 0.0f)
    , sampleCache (cache != nullptr ? std::move (cache) : std::make_shared<ResampledSampleCache>())
{
    jassert (delegate != nullptr);

    for (size_t i = 0; i < trackCount; ++i)
        tracks.push_back (std::make_unique<Track>());

    tracks[0]->setGain (-3.0f);
}

Song::~Song() = default;

void Song::setFormat (uint64_t channels, double rate)
{
    numChannels = channels;
    sampleRate = rate;
    length = 0;
    renderedSamples.clear();

    for (auto& track : tracks)
        track->setFormat (channels, rate);
}

void Song::takeTrackBuffers (Song& previous)
{
    if (&previous == this)
        return;

    for (size_t i = 0; i < trackCount; ++i)
        tracks[i]->takeBuffersFrom (*previous.tracks[i]);

    previous.length = 0;
}

void Song::setLength (double seconds)
{
    resize (seconds, false);
}

void Song::resize (double seconds, bool musicFollows)
{
    const auto samples = std::ceil (seconds * sampleRate);
    const auto newLength = samples > 0.0 ? static_cast<uint64_t> (std::min (samples, largestInt)) : 0;

    // The length is taken only once every track holds it: a failed allocation
    // must not leave a song longer than its buffers.
    length = 0;
    duration = 0.0;

    // Track 0 of a song whose music is rendered next gets every sample
    // written by that render: it need not be cleared first.
    for (size_t i = 0; i < trackCount; ++i)
    {
        if (i == 0 && musicFollows)
            tracks[i]->setLengthForOverwrite (newLength);
        else
            tracks[i]->setLength (newLength);
    }

    length = newLength;
    duration = length > 0 ? seconds : 0.0;

    if (arranger != nullptr)
        arranger->setDuration (seconds);
}

//==============================================================================
void Song::generate (Package& package, double seconds, std::vector<Section> sections,
                     Score* score, int historyEvent, bool reshuffle)
{
    if (! (seconds > 0.0) || score == nullptr)
    {
        arranger.reset();
        setLength (0.0);
        delegate->trackChanged (0, historyEvent);
        return;
    }

    arranger.reset();
    resize (seconds, true);

    try
    {
        bpm = package.tempo;
        arranger = std::make_unique<Arranger> (score, bpm, seconds);

        for (auto& section : sections)
            assignCandidatePartNames (package, section);

        arranger->regenerate (collectSamples (package), std::move (sections), score->events.empty(), reshuffle);
    }
    catch (...)
    {
        // Track 0 may still hold another song's music.
        tracks[0]->clear();
        throw;
    }

    renderTrack (Start::fromSilence, historyEvent);
}

void Song::rerender (int historyEvent)
{
    if (arranger != nullptr)
        arranger->layoutEvents();
    else
        tracks.at (0)->clear();

    renderTrack (Start::fromSilence, historyEvent);
}

void Song::render (int historyEvent)
{
    renderTrack (Start::fromContent, historyEvent);
}

void Song::renderTrack (Start start, int historyEvent)
{
    if (arranger != nullptr)
        scaleAndFadeEnd (renderEvents (start));

    delegate->trackChanged (0, historyEvent);
}

void Song::updateParts (Package& package, std::vector<Section> sections, bool rerenderNow, int historyEvent)
{
    if (arranger != nullptr)
    {
        for (auto& section : sections)
            assignCandidatePartNames (package, section);

        arranger->updateFromSections (package.samples, std::move (sections));
    }

    if (rerenderNow)
        rerender (historyEvent);
}

void Song::reshufflePart (Package& package, int partIndex, int historyEvent)
{
    // A song without an arranger has no parts to fill: it stays empty, and
    // the edit is still reported like any render.
    if (arranger != nullptr)
        arranger->reshufflePart (collectSamples (package), partIndex);

    rerender (historyEvent);
}

//==============================================================================
float Song::renderEvents (Start start)
{
    auto& track = *tracks.at (0);
    const auto channels = std::min<uint64_t> (track.getNumChannels(), 2);

    // The samples of this render; those of the last one stay alive until it
    // has found its own, so that an edit reads no file again.
    std::vector<ResampledSampleCache::Data> used;
    std::map<const Sample*, const ResampledSample*> found;
    std::vector<PlacedEvent> events;

    while (auto* event = arranger->nextEvent())
    {
        if (event->sample == nullptr)
            continue;

        const auto& sample = *event->sample;
        EventSpan span;
        span.start = samplePosition (event->start, bpm, sampleRate);
        span.length = samplePosition (event->length, bpm, sampleRate);
        span.loopIn = samplePosition (sample.loopIn, bpm, sampleRate);
        span.loopOut = samplePosition (sample.loopOut, bpm, sampleRate);
        span.fade = samplePosition (event->fadeOutTime, bpm, sampleRate);

        auto known = found.find (&sample);

        if (known == found.end())
        {
            auto data = sampleCache->find (sample, sampleRate);
            known = found.emplace (&sample, data.get()).first;

            if (data != nullptr)
                used.push_back (std::move (data));
        }

        if (known->second == nullptr)
            continue;

        const auto end = std::clamp<int64_t> (eventEndPosition (*event, bpm, sampleRate), 0, static_cast<int64_t> (length));
        span.audible = static_cast<int> (std::min<int64_t> (span.length, std::max<int64_t> (0, end - span.start)));

        if (span.audible > 0)
            events.emplace_back (*known->second, sample.sampleType == SampleType::loop, span, events.size());
    }

    // Events join the blocks in order of their first sample and are added in
    // score order.
    std::vector<PlacedEvent*> waiting;

    for (auto& event : events)
        waiting.push_back (&event);

    std::stable_sort (waiting.begin(), waiting.end(), [] (auto* a, auto* b) { return a->first() < b->first(); });

    auto next = waiting.begin();
    std::vector<PlacedEvent*> active;
    const auto total = static_cast<int64_t> (length);
    const auto peakChannels = std::min<uint64_t> (numChannels, 2);
    float largest = 0.0f;

    for (int64_t blockStart = 0; blockStart < total; blockStart += renderBlockSize)
    {
        const auto blockEnd = std::min (total, blockStart + renderBlockSize);
        const auto count = static_cast<int> (blockEnd - blockStart);

        if (start == Start::fromSilence)
            for (uint64_t ch = 0; ch < numChannels; ++ch)
                vectorZero (track.getChannel (ch) + blockStart, count);

        active.erase (std::remove_if (active.begin(), active.end(), [blockStart] (auto* e) { return e->end() <= blockStart; }),
                      active.end());

        for (; next != waiting.end() && (*next)->first() < blockEnd; ++next)
            active.insert (std::upper_bound (active.begin(), active.end(), *next, [] (auto* a, auto* b) { return a->order < b->order; }),
                           *next);

        for (auto* event : active)
            event->addInto (track, channels, blockStart, blockEnd);

        // By magnitude: the loudest sample of either sign becomes exactly 1
        // (or -1), so nothing passes full scale.
        for (uint64_t ch = 0; ch < peakChannels; ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (track.getChannel (ch) + blockStart, count);
            largest = std::max ({ largest, range.getEnd(), -range.getStart() });
        }
    }

    renderedSamples = std::move (used);
    return largest;
}

void Song::scaleAndFadeEnd (float largest)
{
    auto& track = *tracks.at (0);
    const auto total = static_cast<int64_t> (length);
    const auto twoBeats = bpm > 0.0 ? samplePosition (2.0, bpm, sampleRate) : 0;
    const auto fade = std::min<int64_t> (twoBeats, total);
    const auto fadeStart = total - fade;
    const auto slope = fade > 0 ? static_cast<float> (-1.0 / static_cast<double> (fade)) : 0.0f;
    const auto scales = largest > 0.0f;

    for (uint64_t ch = 0; ch < numChannels; ++ch)
    {
        auto* data = track.getChannel (ch);

        // Divided rather than multiplied by 1 / largest: the loudest sample
        // then comes out exactly 1 and no other sample above it.
        if (scales)
            for (int64_t i = 0; i < fadeStart; ++i)
                data[i] /= largest;

        for (auto i = fadeStart; i < total; ++i)
        {
            auto value = scales ? data[i] / largest : data[i];
            applyFadeCurve (&value, 1, i - fadeStart, slope);
            data[i] = value;
        }
    }
}

//==============================================================================
bool Song::loadSourceAudio (const juce::File& file)
{
    auto& track = *tracks.at (1);

    if (track.getLength() == 0)
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));

    if (reader == nullptr || reader->numChannels == 0 || ! (reader->sampleRate > 0.0))
        return false;

    sourceFile = file;

    const auto trackLength = static_cast<int64_t> (track.getLength());
    const auto n = std::max<int64_t> (0, reader->lengthInSamples);
    const auto channels = static_cast<int> (std::min<uint64_t> ({ reader->numChannels, track.getNumChannels(), 2 }));

    if (n == 0)
    {
        for (int ch = 0; ch < channels; ++ch)
            vectorZero (track.getChannel (static_cast<uint64_t> (ch)), static_cast<int> (trackLength));

        return true;
    }

    constexpr int chunk = 1 << 16;
    float* targets[2] = {};

    // The rate ratio in double precision: at equal rates every sample is
    // copied exactly however long the source is.
    const auto slope = static_cast<double> (static_cast<float> (reader->sampleRate)) / sampleRate;

    if (slope == 1.0)
    {
        const auto copied = std::min (n, trackLength);

        for (int64_t done = 0; done < copied; done += chunk)
        {
            const auto count = static_cast<int> (std::min<int64_t> (chunk, copied - done));

            for (int ch = 0; ch < channels; ++ch)
                targets[ch] = track.getChannel (static_cast<uint64_t> (ch)) + done;

            reader->read (targets, channels, done, count);
        }

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* data = track.getChannel (static_cast<uint64_t> (ch));
            std::fill (data + copied, data + trackLength, data[copied - 1]);
        }

        return true;
    }

    std::vector<float> window[2];

    for (int64_t done = 0; done < trackLength; done += chunk)
    {
        const auto count = std::min<int64_t> (chunk, trackLength - done);
        const auto first = slope * static_cast<double> (done);
        const auto firstSource = std::clamp<int64_t> (static_cast<int64_t> (std::floor (first)), 0, n - 1);
        const auto lastSource = std::clamp<int64_t> (static_cast<int64_t> (std::floor (slope * static_cast<double> (done + count - 1))) + 1, firstSource, n - 1);
        const auto windowLength = static_cast<int> (lastSource - firstSource + 1);

        for (int ch = 0; ch < channels; ++ch)
        {
            window[ch].resize (static_cast<size_t> (windowLength));
            targets[ch] = window[ch].data();
        }

        reader->read (targets, channels, firstSource, windowLength);

        for (int ch = 0; ch < channels; ++ch)
            linearInterpolateRamp (first - static_cast<double> (firstSource), slope, window[ch].data(),
                                   static_cast<uint64_t> (windowLength),
                                   track.getChannel (static_cast<uint64_t> (ch)) + done, static_cast<uint64_t> (count));
    }

    return true;
}

bool Song::renderAtRate (double rate)
{
    const auto seconds = sampleRate > 0.0 ? static_cast<double> (getPlayhead()) / sampleRate : 0.0;

    setFormat (numChannels, rate);
    resize (duration, arranger != nullptr);

    if (arranger != nullptr)
    {
        // The events stay as they are: a new layout would move the phrases.
        arranger->eventCursor = 0;
        renderTrack (Start::fromSilence, 0);
    }

    const auto reloaded = sourceFile != juce::File() && loadSourceAudio (sourceFile);
    setPlayPosition (static_cast<float> (seconds));
    return reloaded;
}

//==============================================================================
void Song::setPlayPosition (float seconds)
{
    const auto position = std::trunc (static_cast<double> (seconds) * sampleRate);
    playhead.store (std::isfinite (position) ? static_cast<int> (std::clamp (position, -largestInt, largestInt)) : 0);
}

bool Song::mixBlock (float* const* out, int outChannels, int numSamples, int64_t start, bool offline)
{
    if (out == nullptr || numSamples <= 0)
        return false;

    if (offline)
    {
        for (int ch = 0; ch < outChannels; ++ch)
            tracks[0]->readBlock (out[ch] + start, numSamples, static_cast<uint64_t> (ch), start, false);

        return false;
    }

    auto from = playhead.load();

    for (int done = 0; done < numSamples; done += scratchSize)
    {
        const auto count = std::min (scratchSize, numSamples - done);

        for (int ch = 0; ch < outChannels; ++ch)
        {
            auto* target = out[ch] + start + done;
            vectorZero (target, count);

            for (auto& track : tracks)
            {
                track->readBlock (scratch.data(), count, static_cast<uint64_t> (ch), static_cast<int64_t> (from) + done, true);
                vectorAdd (target, scratch.data(), target, count);
            }
        }
    }

    // A seek made while the block was mixed stays: the advance only applies
    // to the position the block was read from.
    const auto to = static_cast<int> (std::min<int64_t> (static_cast<int64_t> (from) + numSamples, std::numeric_limits<int>::max()));

    if (! playhead.compare_exchange_strong (from, to))
        return false;

    return to > 0 && static_cast<uint64_t> (to) > length;
}
