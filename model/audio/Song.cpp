#include "Song.h"

#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"
#include "model/audio/VectorOperations.h"
#include "platform/audio/AudioFormats.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

/** Adds one event's passes into the track. Same arithmetic as building the
    event in a buffer of its own (passes, then the fade), cutting it at the
    song's end and adding it, without that buffer. */
void addEvent (Track& track, const ResampledSample& data, bool isLoop, const EventSpan& span)
{
    const auto m = static_cast<int64_t> (data.length);
    const auto length = static_cast<int64_t> (span.length);
    const auto passEnd = span.loopOut > 0 ? static_cast<int64_t> (span.loopOut) : m;
    const auto fadeStart = span.fade > 0 ? std::max<int64_t> (length - span.fade, 0) : length;
    const auto fadeSlope = span.fade > 0 ? static_cast<float> (-1.0 / span.fade) : 0.0f;
    const auto channels = std::min<uint64_t> (track.getNumChannels(), 2);

    int64_t written = 0;

    for (int pass = 0; written < length; ++pass)
    {
        const auto passStart = pass == 0 ? int64_t { 0 } : static_cast<int64_t> (span.loopIn);
        const auto count = std::max<int64_t> (0, std::min (std::max<int64_t> (0, passEnd - passStart), length - written));
        const auto copied = passStart < m ? std::min (count, m - passStart) : int64_t { 0 };
        const auto copyEnd = std::min (written + copied, static_cast<int64_t> (span.audible));

        for (uint64_t ch = 0; ch < channels && copyEnd > written; ++ch)
        {
            // Event sample i of this pass is source sample passStart + (i - written).
            const auto* source = data.channels[ch].data() + passStart;
            auto* target = track.getChannel (ch) + span.start;
            const auto plainEnd = std::max (written, std::min (copyEnd, fadeStart));

            vectorAdd (target + written, source, target + written, static_cast<int> (plainEnd - written));

            for (auto i = plainEnd; i < copyEnd; ++i)
            {
                auto value = source[i - written];
                applyFadeCurve (&value, 1, i - fadeStart, fadeSlope);
                target[i] += value;
            }
        }

        written += count;

        // A pass that cannot advance (its end at or before its start) ends
        // the event; the rest of it stays silent.
        if (! isLoop || count == 0)
            break;
    }
}
} // namespace

//==============================================================================
Song::Song (SongDelegate* songDelegate)
    : delegate (songDelegate)
    , scratch (static_cast<size_t> (scratchSize), 0.0f)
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
    sampleCache.clear();

    for (auto& track : tracks)
        track->setFormat (channels, rate);
}

void Song::setLength (double seconds)
{
    const auto samples = std::ceil (seconds * sampleRate);
    const auto newLength = samples > 0.0 ? static_cast<uint64_t> (std::min (samples, largestInt)) : 0;

    // The length is taken only once every track holds it: a failed allocation
    // must not leave a song longer than its buffers.
    length = 0;
    duration = 0.0;

    for (auto& track : tracks)
        track->setLength (newLength);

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

    setLength (seconds);
    bpm = package.tempo;
    arranger = std::make_unique<Arranger> (score, bpm, seconds);

    for (auto& section : sections)
        assignCandidatePartNames (package, section);

    arranger->regenerate (collectSamples (package), std::move (sections), score->events.empty(), reshuffle);
    render (historyEvent);
}

void Song::rerender (int historyEvent)
{
    if (arranger != nullptr)
        arranger->layoutEvents();

    tracks.at (0)->clear();
    render (historyEvent);
}

void Song::render (int historyEvent)
{
    if (arranger != nullptr)
    {
        renderEvents();
        normalise();
        fadeEnd();
    }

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
void Song::renderEvents()
{
    auto& track = *tracks.at (0);
    sampleCache.beginRender();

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

        const auto* data = sampleCache.find (sample, sampleRate);

        if (data == nullptr)
            continue;

        const auto end = std::clamp<int64_t> (eventEndPosition (*event, bpm, sampleRate), 0, static_cast<int64_t> (length));
        const auto audible = std::min<int64_t> (span.length, std::max<int64_t> (0, end - span.start));
        span.audible = static_cast<int> (audible);

        if (span.audible > 0)
            addEvent (track, *data, sample.sampleType == SampleType::loop, span);
    }

    sampleCache.endRender();
}

void Song::normalise()
{
    auto& track = *tracks.at (0);
    const auto count = static_cast<int> (length);
    float largest = 0.0f;

    // By magnitude: the loudest sample of either sign becomes exactly 1 (or
    // -1), so nothing passes full scale.
    for (uint64_t ch = 0; ch < std::min<uint64_t> (numChannels, 2); ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (track.getChannel (ch), count);
        largest = std::max ({ largest, range.getEnd(), -range.getStart() });
    }

    if (! (largest > 0.0f))
        return;

    // Divided rather than multiplied by 1 / largest: the loudest sample then
    // comes out exactly 1 and no other sample above it.
    for (uint64_t ch = 0; ch < numChannels; ++ch)
    {
        auto* data = track.getChannel (ch);

        for (int i = 0; i < count; ++i)
            data[i] /= largest;
    }
}

void Song::fadeEnd()
{
    auto& track = *tracks.at (0);
    const auto twoBeats = bpm > 0.0 ? samplePosition (2.0, bpm, sampleRate) : 0;
    const auto fade = static_cast<int> (std::min<uint64_t> (static_cast<uint64_t> (twoBeats), length));

    if (fade == 0)
        return;

    const auto slope = static_cast<float> (-1.0 / fade);

    for (uint64_t ch = 0; ch < numChannels; ++ch)
        applyFadeCurve (track.getChannel (ch) + (length - static_cast<uint64_t> (fade)), fade, 0, slope);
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
    setLength (duration);

    if (arranger != nullptr)
    {
        // The events stay as they are: a new layout would move the phrases.
        arranger->eventCursor = 0;
        render (0);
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
