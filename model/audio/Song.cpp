#include "Song.h"

#include "model/catalogue/Package.h"
#include "model/catalogue/Sample.h"
#include "model/audio/BlockOperations.h"
#include "model/audio/VectorOperations.h"
#include "platform/audio/AudioFormats.h"
#include "platform/audio/StatedLength.h"
#include "platform/threads/HelperThreads.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

struct EventSpan
{
    int start = 0;        ///< first sample in the track
    int length = 0;       ///< samples the event lasts
    int audible = 0;      ///< samples that remain after the cut at the song's end
    int loopIn = 0;
    int loopOut = 0;
    int fade = 0;
};

/** Samples per channel of a render block: the block of both channels stays
    in the core's first-level cache while its events are added into it. */
constexpr int64_t renderBlockSize = 4096;

/** A run of one event's samples inside a render block: block positions
    [from, to), read from source[ch][0 ...], faded from fadeIndex on when
    faded. */
struct EventPiece
{
    size_t order = 0;   ///< the event's place in the score
    int from = 0, to = 0;
    const float* source[2] = {};
    bool faded = false;
    int fadeIndex = 0;
    float slope = 0.0f;
};

/** Whether two pieces add the same values at the same block positions: the
    same data (sample data never changes while a song holds it), run and
    fade. */
bool addsTheSame (const EventPiece& a, const EventPiece& b) noexcept
{
    return a.from == b.from && a.to == b.to && a.source[0] == b.source[0] && a.source[1] == b.source[1]
        && a.faded == b.faded && a.fadeIndex == b.fadeIndex && std::memcmp (&a.slope, &b.slope, sizeof (float)) == 0;
}

/**
    One event on its way through the render blocks. The arithmetic is that of
    building the event in a buffer of its own (loop passes, then the fade),
    cutting it at the song's end and adding it, without that buffer; the
    passes are followed block by block, so each block gets exactly the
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

    /** Appends the pieces of the event at the track positions [from, to), in
        order, as positions of a block that starts at from. Each call must
        start where the last one ended. */
    void addPieces (std::vector<EventPiece>& pieces, int64_t from, int64_t to)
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
            {
                // Event position p is source sample passStart + p - written and
                // block position span.start + p - from; from fadeStart on it fades.
                const auto plainEnd = std::clamp (fadeStart, addFrom, addTo);
                const auto offset = span.start - from;

                for (const auto& [pieceFrom, pieceTo] : { std::pair (addFrom, plainEnd), std::pair (plainEnd, addTo) })
                {
                    if (pieceFrom == pieceTo)
                        continue;

                    EventPiece piece;
                    piece.order = order;
                    piece.from = static_cast<int> (pieceFrom + offset);
                    piece.to = static_cast<int> (pieceTo + offset);
                    piece.faded = pieceFrom >= fadeStart;
                    piece.fadeIndex = static_cast<int> (pieceFrom - fadeStart);
                    piece.slope = fadeSlope;

                    for (int ch = 0; ch < 2; ++ch)
                        piece.source[ch] = data.channels[ch] != nullptr ? data.channels[ch] + (passStart + (pieceFrom - written)) : nullptr;

                    pieces.push_back (piece);
                }
            }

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
    const ResampledSample& data;
    bool isLoop;
    EventSpan span;
    int64_t passEnd, fadeStart;
    float fadeSlope;

    int64_t pass = 0;      ///< the pass under way
    int64_t written = 0;   ///< the event position where it starts
    bool finished = false;
};

/** Adds the pieces (appended event by event in score order; those of one
    event never overlap) into the block's count samples: the block is cut
    where a piece starts or ends, and each stretch gets the pieces over it
    added in score order, in one pass. From silence the block's content is
    not read: it gets the sums, and zeros where no piece lies, and low and
    high are extended by them. */
class PieceMixer
{
public:
    void add (float* const* block, uint64_t channels, int count, const EventPiece* first, const EventPiece* last,
              bool fromSilence, float& low, float& high)
    {
        cuts.clear();
        starts.clear();

        for (const auto* piece = first; piece != last; ++piece)
        {
            cuts.push_back (piece->from);
            cuts.push_back (piece->to);
            starts.push_back (piece);
        }

        std::sort (cuts.begin(), cuts.end());
        cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());
        std::stable_sort (starts.begin(), starts.end(), [] (auto* a, auto* b) { return a->from < b->from; });

        auto next = starts.begin();
        over.clear();
        int written = 0;

        const auto silenceUpTo = [&] (int end)
        {
            if (fromSilence && written < end)
                for (uint64_t ch = 0; ch < channels; ++ch)
                    vectorZero (block[ch] + written, end - written);

            written = std::max (written, end);
        };

        for (size_t c = 0; c + 1 < cuts.size(); ++c)
        {
            const auto from = cuts[c], to = cuts[c + 1];

            over.erase (std::remove_if (over.begin(), over.end(), [from] (auto* piece) { return piece->to <= from; }), over.end());

            for (; next != starts.end() && (*next)->from == from; ++next)
                over.insert (std::upper_bound (over.begin(), over.end(), *next, [] (auto* a, auto* b) { return a->order < b->order; }),
                             *next);

            if (over.empty())
                continue;

            layers.clear();

            for (const auto* piece : over)
            {
                SampleLayer layer;

                for (int ch = 0; ch < 2; ++ch)
                    layer.source[ch] = piece->source[ch] != nullptr ? piece->source[ch] + (from - piece->from) : nullptr;

                layer.faded = piece->faded;
                layer.fadeIndex = piece->fadeIndex + (from - piece->from);
                layer.slope = piece->slope;
                layers.push_back (layer);
            }

            silenceUpTo (from);
            float* const stretch[] = { block[0] + from, channels > 1 ? block[1] + from : nullptr };
            addLayers (stretch, static_cast<int> (channels), to - from, layers.data(), static_cast<int> (layers.size()),
                       fromSilence, low, high);
            written = to;
        }

        silenceUpTo (count);
    }

private:
    std::vector<int> cuts;
    std::vector<const EventPiece*> starts, over;
    std::vector<SampleLayer> layers;
};
} // namespace

//==============================================================================
/** What the last render from silence wrote into track 0: the pieces of every
    block and the range of its sums before scaling, and the scale.

    The next render from silence over the same track (an edit: same length,
    format and buffers) sums only the blocks whose pieces differ; when the
    largest magnitude stays the same it writes just those, scaled and faded
    a block at a time, else it writes every block again. Either way each
    sample comes out exactly as a full render makes it. Anything else that
    sets track 0 (a new length or format, a render onto the track's content)
    drops the record. */
struct Song::RenderRecord
{
    uint64_t length = 0;
    uint64_t channels = 0;
    const float* buffer = nullptr;   ///< track 0's first channel then
    int fade = 0;
    float fadeSlope = 0.0f;
    float largest = 0.0f;

    std::vector<EventPiece> pieces;     ///< block after block
    std::vector<size_t> firstPieces;    ///< each block's first piece, then the end
    std::vector<float> lows, highs;     ///< each block's range before scaling

    /** Empties the record for another render, keeping the memory. */
    void clear() noexcept
    {
        pieces.clear();
        firstPieces.clear();
        lows.clear();
        highs.clear();
    }

    bool describesTheSameTrack (const RenderRecord& other) const noexcept
    {
        return length == other.length && channels == other.channels && buffer == other.buffer && fade == other.fade
            && std::memcmp (&fadeSlope, &other.fadeSlope, sizeof (float)) == 0;
    }

    bool blockAddsTheSame (size_t index, const EventPiece* first, const EventPiece* last) const noexcept
    {
        const auto* recorded = pieces.data() + firstPieces[index];
        const auto* recordedEnd = pieces.data() + firstPieces[index + 1];
        return std::equal (first, last, recorded, recordedEnd, addsTheSame);
    }

    /** Sums block index again from its pieces, scales and fades it as
        scaleAndFadeEnd would, and writes it into the track. */
    void writeBlock (size_t index, Track& track, float* const* blockChannels, PieceMixer& mixer) const
    {
        const auto blockStart = static_cast<int64_t> (index) * renderBlockSize;
        const auto blockEnd = std::min (static_cast<int64_t> (length), blockStart + renderBlockSize);
        const auto count = static_cast<int> (blockEnd - blockStart);
        const auto fadeStart = static_cast<int64_t> (length) - fade;
        const auto fadeFrom = std::max (blockStart, fadeStart);

        float low = 0.0f, high = 0.0f;
        mixer.add (blockChannels, channels, count, pieces.data() + firstPieces[index], pieces.data() + firstPieces[index + 1],
                   true, low, high);

        // The arithmetic of scaleAndFadeEnd, a block at a time.
        for (uint64_t ch = 0; ch < channels; ++ch)
        {
            if (largest > 0.0f)
                divideSamples (blockChannels[ch], count, largest);

            if (fadeFrom < blockEnd)
                fadeSamples (blockChannels[ch] + (fadeFrom - blockStart), static_cast<int> (blockEnd - fadeFrom),
                             static_cast<int> (fadeFrom - fadeStart), fadeSlope);

            storeSamples (track.getChannel (ch) + blockStart, blockChannels[ch], count);
        }
    }
};

namespace
{
/** The most pieces a render keeps for the next one: a few for every
    block of a normal song. */
size_t largestRecord (uint64_t length)
{
    return static_cast<size_t> (length / 128) + 4096;
}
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
    keepForReuse (std::move (lastRender));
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

    // What the other song's renders recorded is of no use here but for its
    // memory.
    previous.length = 0;
    keepForReuse (std::move (lastRender));
    keepForReuse (std::move (previous.lastRender));
    keepForReuse (std::move (previous.spareRecord));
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
    keepForReuse (std::move (lastRender));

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

void Song::renderScore (int historyEvent)
{
    if (arranger != nullptr)
        arranger->eventCursor = 0;

    renderTrack (Start::fromSilence, historyEvent);
}

void Song::render (int historyEvent)
{
    renderTrack (Start::fromContent, historyEvent);
}

void Song::renderTrack (Start start, int historyEvent)
{
    renderCounts = {};

    if (arranger != nullptr)
        renderEvents (start);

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
void Song::renderEvents (Start start)
{
    auto& track = *tracks.at (0);
    const auto channels = std::min<uint64_t> (track.getNumChannels(), 2);

    // Whatever happens on the way, track 0 no longer holds what the last
    // render recorded.
    auto previous = std::move (lastRender);

    // The samples of this render. Those of the last one stay alive until it
    // is done, so that an edit reads no file again, and so that the data of
    // an unchanged event is the same data as before.
    std::vector<ResampledSampleCache::Data> used;
    std::map<const Sample*, const ResampledSample*> found;
    std::vector<const ScoreEvent*> sounding;
    std::vector<const Sample*> samples;

    while (auto* event = arranger->nextEvent())
    {
        if (event->sample == nullptr)
            continue;

        sounding.push_back (event);

        if (found.emplace (event->sample, nullptr).second)
            samples.push_back (event->sample);
    }

    // The samples no song read before are read on a few threads at once.
    {
        auto data = sampleCache->findAll (samples, sampleRate, platform::helperThreadCount());

        for (size_t i = 0; i < samples.size(); ++i)
        {
            found[samples[i]] = data[i].get();

            if (data[i] != nullptr)
                used.push_back (std::move (data[i]));
        }
    }

    std::vector<PlacedEvent> events;
    const auto budget = static_cast<uint64_t> (maximumLayers) * length;
    uint64_t placed = 0;

    for (const auto* event : sounding)
    {
        const auto& sample = *event->sample;
        EventSpan span;
        span.start = samplePosition (event->start, bpm, sampleRate);
        span.length = samplePosition (event->length, bpm, sampleRate);
        span.loopIn = samplePosition (sample.loopIn, bpm, sampleRate);
        span.loopOut = samplePosition (sample.loopOut, bpm, sampleRate);
        span.fade = samplePosition (event->fadeOutTime, bpm, sampleRate);

        const auto* known = found[&sample];

        if (known == nullptr)
            continue;

        const auto end = std::clamp<int64_t> (eventEndPosition (*event, bpm, sampleRate), 0, static_cast<int64_t> (length));
        span.audible = static_cast<int> (std::min<int64_t> (span.length, std::max<int64_t> (0, end - span.start)));

        // A sample that does not loop plays its data once: nothing of the
        // event sounds past it, however long the event.
        const auto loops = sample.sampleType == SampleType::loop;

        if (! loops)
            span.audible = std::min (span.audible, known->length);

        if (span.audible <= 0)
            continue;

        if (placed + static_cast<uint64_t> (span.audible) > budget)
            break;

        placed += static_cast<uint64_t> (span.audible);
        events.emplace_back (*known, loops, span, events.size());
    }

    renderCounts.events = events.size();

    // A track without channels has nothing to hold.
    if (channels == 0)
    {
        renderedSamples = std::move (used);
        return;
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
    const auto fade = endFade();

    // A record that is no longer needed is filled again, so that a render
    // takes no fresh memory for its pieces.
    auto record = spareRecord != nullptr ? std::move (spareRecord) : std::make_unique<RenderRecord>();
    record->clear();
    record->length = length;
    record->channels = channels;
    record->buffer = track.getChannel (0);
    record->fade = fade.first;
    record->fadeSlope = fade.second;

    // A render from silence over the same track as the last one sums only
    // the blocks whose pieces changed; the others hold what they held.
    const auto sparing = start == Start::fromSilence && previous != nullptr && previous->describesTheSameTrack (*record);

    // The block's channels are summed here, where they stay in the core's
    // cache, and written to the track once.
    std::vector<float> block (static_cast<size_t> (channels) * static_cast<size_t> (renderBlockSize));
    float* const blockChannels[] = { block.data(), block.data() + (channels > 1 ? renderBlockSize : 0) };
    std::vector<bool> changed;
    PieceMixer mixer;

    auto& pieces = record->pieces;
    const auto blocks = static_cast<size_t> ((total + renderBlockSize - 1) / renderBlockSize);
    record->firstPieces.reserve (blocks + 1);
    record->lows.reserve (blocks);
    record->highs.reserve (blocks);

    for (int64_t blockStart = 0; blockStart < total; blockStart += renderBlockSize)
    {
        const auto index = static_cast<size_t> (blockStart / renderBlockSize);
        const auto blockEnd = std::min (total, blockStart + renderBlockSize);
        const auto count = static_cast<int> (blockEnd - blockStart);

        active.erase (std::remove_if (active.begin(), active.end(), [blockStart] (auto* e) { return e->end() <= blockStart; }),
                      active.end());

        for (; next != waiting.end() && (*next)->first() < blockEnd; ++next)
            active.insert (std::upper_bound (active.begin(), active.end(), *next, [] (auto* a, auto* b) { return a->order < b->order; }),
                           *next);

        const auto firstPiece = pieces.size();
        record->firstPieces.push_back (firstPiece);

        for (auto* event : active)
            event->addPieces (pieces, blockStart, blockEnd);

        if (sparing && previous->blockAddsTheSame (index, pieces.data() + firstPiece, pieces.data() + pieces.size()))
        {
            changed.push_back (false);
            record->lows.push_back (previous->lows[index]);
            record->highs.push_back (previous->highs[index]);
            continue;
        }

        changed.push_back (true);

        float low = 0.0f, high = 0.0f;

        if (start == Start::fromSilence)
        {
            mixer.add (blockChannels, channels, count, pieces.data() + firstPiece, pieces.data() + pieces.size(), true, low, high);
        }
        else
        {
            for (uint64_t ch = 0; ch < channels; ++ch)
                std::copy_n (track.getChannel (ch) + blockStart, count, blockChannels[ch]);

            float ignored[2] = {};
            mixer.add (blockChannels, channels, count, pieces.data() + firstPiece, pieces.data() + pieces.size(), false,
                       ignored[0], ignored[1]);

            for (uint64_t ch = 0; ch < channels; ++ch)
                extendRange (blockChannels[ch], count, low, high);
        }

        record->lows.push_back (low);
        record->highs.push_back (high);

        // Spared renders write their changed blocks once the scale is known.
        if (sparing)
            continue;

        for (uint64_t ch = 0; ch < channels; ++ch)
            storeSamples (track.getChannel (ch) + blockStart, blockChannels[ch], count);

        // Channels past the first two get no events.
        if (start == Start::fromSilence)
            for (auto ch = channels; ch < numChannels; ++ch)
                vectorZero (track.getChannel (ch) + blockStart, count);
    }

    record->firstPieces.push_back (pieces.size());
    renderCounts.pieces = pieces.size();

    for (const auto& piece : pieces)
        renderCounts.eventFrames += static_cast<uint64_t> (piece.to - piece.from);

    // By magnitude: the loudest sample of either sign becomes exactly 1 (or
    // -1), so nothing passes full scale.
    auto largest = 0.0f;

    for (size_t b = 0; b < record->lows.size(); ++b)
        largest = std::max ({ largest, record->highs[b], -record->lows[b] });

    record->largest = largest;

    if (sparing)
    {
        // Every block is written again when the scale changed: what it holds
        // was divided by the old one.
        const auto sameScale = std::memcmp (&largest, &previous->largest, sizeof (float)) == 0;

        for (size_t b = 0; b < changed.size(); ++b)
            if (changed[b] || ! sameScale)
                record->writeBlock (b, track, blockChannels, mixer);
    }
    else
    {
        scaleAndFadeEnd (largest);
    }

    // The blocks went to the track around the caches: other threads (the
    // audio device's, an export's) see them from here on.
    finishStores();

    // A record of very many pieces (loops of a few samples) would cost more
    // memory than it saves time.
    if (start == Start::fromSilence && pieces.size() <= largestRecord (length))
        lastRender = std::move (record);
    else
        keepForReuse (std::move (record));

    keepForReuse (std::move (previous));

    renderedSamples = std::move (used);
}

void Song::keepForReuse (std::unique_ptr<RenderRecord> record) noexcept
{
    // One is enough; one of very many pieces is not worth its memory.
    if (record != nullptr && spareRecord == nullptr && record->pieces.capacity() <= largestRecord (record->length))
        spareRecord = std::move (record);
}

std::pair<int, float> Song::endFade() const
{
    const auto total = static_cast<int> (length);
    const auto twoBeats = bpm > 0.0 ? samplePosition (2.0, bpm, sampleRate) : 0;
    const auto fade = std::min (twoBeats, total);
    return { fade, fade > 0 ? static_cast<float> (-1.0 / fade) : 0.0f };
}

void Song::scaleAndFadeEnd (float largest)
{
    auto& track = *tracks.at (0);
    const auto total = static_cast<int> (length);
    const auto [fade, slope] = endFade();

    for (uint64_t ch = 0; ch < numChannels; ++ch)
    {
        auto* data = track.getChannel (ch);

        // Divided rather than multiplied by 1 / largest: the loudest sample
        // then comes out exactly 1 and no other sample above it.
        if (largest > 0.0f)
            divideSamples (data, total, largest);

        fadeSamples (data + (total - fade), fade, 0, slope);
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
    const auto n = platform::boundedLength (*reader, file);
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

    // The events stay as they are: a new layout would move the phrases.
    if (arranger != nullptr)
        renderScore (0);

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
