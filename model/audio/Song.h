#pragma once

#include "model/arrangement/Arranger.h"
#include "model/audio/ResampledSampleCache.h"
#include "model/project/Score.h"
#include "model/project/Section.h"
#include "model/audio/Track.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Package;

/** Told when a track of a Song has new content. */
class SongDelegate
{
public:
    virtual ~SongDelegate() = default;

    /** Track trackIndex (0 the generated music, 1 the video's own sound) has
        new content; historyEvent is the HistoryActionType of the edit that
        caused it, 0 when nothing is to be recorded. Called on the thread of
        the operation that changed the track. */
    virtual void trackChanged (int trackIndex, int historyEvent) = 0;
};

/**
    The audio form of one arrangement: two float tracks of equal length at one
    sample rate. Track 0 holds the generated music, rendered offline from the
    events of a Score; track 1 holds the video's own sound (or, in a preview,
    the package's preview file).

    The song owns the Arranger that builds, fills and lays out the score's
    parts; the Score itself belongs to the project (or to the page's preview)
    and must outlive the song.

    Rendering track 0: every event's sample is read (once, see
    ResampledSampleCache), resampled to the song's rate, scaled by the
    sample's gain, repeated in loop passes, faded out, cut at the song's end
    and added in; the track is then scaled so that its largest magnitude is
    exactly 1, its last two beats are faded out ((1 - i/N)^2), and the
    delegate hears trackChanged (0, historyEvent). The track is worked in
    blocks that stay in the processor's cache: a block starts silent, the
    events that overlap it are added in score order (so every sample sums its
    events in the same order as if each event were added over the whole
    track in turn), its peak is taken and it is written to the track once;
    one last pass scales and fades. The work of a render grows with the
    song's length, never with the times in the score: events are cut at the
    song's end, and their samples added stay within maximumLayers times the
    length.

    Positions: a musical time of b beats is the sample
    max (0, floor (b * (60 / bpm) * sampleRate)), a 32-bit count.

    Threads: every operation but mixBlock, setPlayPosition and getPlayhead
    runs on the message thread. The sample cache may be shared with other
    songs, on other threads too: it has a lock of its own. The AudioKernel that owns a song keeps its
    audio thread away from it while any of them runs (see AudioKernel).
    The playhead is atomic: the message thread seeks, the audio thread
    advances it in mixBlock without losing a seek made meanwhile.
*/
class Song final
{
public:
    /** The mixing buffer's size in samples: a live block is mixed in pieces
        of at most this many samples. */
    static constexpr int scratchSize = 4096;

    /** A render adds at most this many times the song's length in event
        samples (per channel), whatever the score holds: the events, in score
        order, up to the one that would pass it. An event counts the samples
        it sounds within the song (an event that does not loop, at most its
        sample's). A laid-out score sounds about a dozen layers at most: a
        part's loops and theme, its events and the risers of the parts after
        it. */
    static constexpr int maximumLayers = 64;

    /** What the last render of track 0 did, counted as it went. */
    struct RenderCounts
    {
        size_t events = 0;          ///< events placed
        size_t pieces = 0;          ///< runs of event samples added to blocks
        uint64_t eventFrames = 0;   ///< event samples added, per channel
    };

    RenderCounts getLastRenderCounts() const noexcept   { return renderCounts; }

    /** A song of length 0 at 44100 Hz with two stereo tracks: track 0 at
        -3 dB, track 1 at 0 dB. The delegate must not be null. The samples
        come from the given cache (shared with other songs), or from one of
        the song's own when it is null. */
    explicit Song (SongDelegate* delegate, std::shared_ptr<ResampledSampleCache> sampleCache = nullptr);
    ~Song();

    //==============================================================================
    /** Sets the channel count and rate of the song and of both tracks. The
        tracks lose their content; setLength must follow. */
    void setFormat (uint64_t channels, double rate);

    /** Takes over the track buffers of a song this one replaces (of the same
        format), so that its tracks reuse their memory when they are no
        longer than the previous ones. The other song is left without
        buffers; its length and content are then meaningless, so it is only
        to be deleted. */
    void takeTrackBuffers (Song& previous);

    /** length = ceil (seconds * sampleRate) (0 for a length that is not a
        positive number); every track gets that length, all zeros (its
        memory kept when large enough), and the arranger (when there is one)
        takes the new duration. Track 0 must be
        rendered and track 1 reloaded afterwards. */
    void setLength (double seconds);

    /** Whole-song generation. With 0 seconds the song stays empty and only
        reports trackChanged (0, historyEvent). Otherwise sets the length and
        the package's tempo, makes a new Arranger on the score, names the
        sections' candidate parts and, when the score has no events, builds,
        fills and lays out one part per section (a score that already has
        events is rendered unchanged); then renders. The package's sonic-logo
        sample is marked as a sonicSignature event on the way. */
    void generate (Package& package, double seconds, std::vector<Section> sections,
                   Score* score, int historyEvent, bool reshuffle);

    /** Lays the score's events out again, clears track 0 and renders it. */
    void rerender (int historyEvent);

    /** Renders track 0 again from the score's events as they stand, without
        a new layout (after events were changed in place), and reports
        trackChanged (0, historyEvent). Only the report happens without an
        arranger. */
    void renderScore (int historyEvent);

    /** Renders the events from the arranger's cursor into track 0 (added to
        what it holds), then normalises, fades the end and reports. Without
        an arranger (a song generated with 0 seconds) only the report
        happens. */
    void render (int historyEvent);

    /** Brings the arranger's parts in line with edited sections (candidate
        part names first; the package's own samples, without its sonic logo)
        and, when rerender is set, renders again. */
    void updateParts (Package& package, std::vector<Section> sections, bool rerender, int historyEvent);

    /** Fills the score's part at partIndex again with reshuffling on, from
        the package's samples and its sonic logo, and renders again.
        @throws std::out_of_range for an index outside the score's parts */
    void reshufflePart (Package& package, int partIndex, int historyEvent);

    /** Loads a sound file into track 1, stretched by the rate ratio only: a
        shorter file holds its last sample to the end of the track, a longer
        one is cut, a mono file fills channel 0 and leaves channel 1 as it was,
        a file with more channels gives its first two, and a file without
        samples leaves silence. Positions are exact for any length. The
        file's length is what its header states, held to what its bytes can
        hold (platform::boundedLength).
        Returns false, leaving track 1 unchanged, when the song has no length
        or no format can read the file (also a file with no channels or no
        valid rate). Tells no delegate. */
    bool loadSourceAudio (const juce::File& file);

    /** Re-makes the song at another sample rate, keeping its content: the
        events are rendered again as they are (no new layout), the file of
        track 1 is loaded again, the playhead keeps its time. Reports
        trackChanged (0, 0) when it has an arranger or no track-1 file.
        Returns true when track 1 was loaded again. */
    bool renderAtRate (double rate);

    //==============================================================================
    /** playhead = trunc (seconds * sampleRate). Any thread. */
    void setPlayPosition (float seconds);

    /** The next sample a live mix plays. Any thread. */
    int getPlayhead() const noexcept             { return playhead.load(); }

    /** Mixes the song into out[ch][start ... start + numSamples) for every
        output channel ch (channel ch of each track; zeros for a channel the
        song does not have).
        Live: every track from the playhead, at its gain plus its gain offset;
        the playhead then moves on by numSamples, unless a seek replaced it
        meanwhile, and the result is true when it passed the length.
        Offline: track 0 only, from sample start, at its own gain; nothing
        moves and the result is false. Allocates nothing. */
    bool mixBlock (float* const* out, int numChannels, int numSamples, int64_t start, bool offline);

    //==============================================================================
    uint64_t getLength() const noexcept          { return length; }
    uint64_t getNumChannels() const noexcept     { return numChannels; }
    double getSampleRate() const noexcept        { return sampleRate; }

    /** The package's tempo from the last generation (0 before). */
    double getBpm() const noexcept               { return bpm; }

    /** The length in seconds that setLength was last given. */
    double getDuration() const noexcept          { return duration; }

    static constexpr size_t trackCount = 2;

    /** @throws std::out_of_range for an index outside the tracks */
    Track& getTrack (size_t index)               { return *tracks.at (index); }
    const Track& getTrack (size_t index) const   { return *tracks.at (index); }

    /** Null until generate runs with a length. */
    Arranger* getArranger() noexcept             { return arranger.get(); }
    const Arranger* getArranger() const noexcept { return arranger.get(); }

    /** The file last loaded into track 1, or an invalid file. */
    juce::File getSourceFile() const             { return sourceFile; }

    /** Where the song's samples come from. */
    const ResampledSampleCache& getSampleCache() const noexcept { return *sampleCache; }

private:
    //==============================================================================
    enum class Start
    {
        fromSilence,     ///< track 0's content is ignored
        fromContent      ///< the events are added to track 0's content
    };

    struct RenderRecord;

    void resize (double seconds, bool musicFollows);
    void renderTrack (Start start, int historyEvent);
    void renderEvents (Start start);
    std::pair<int, float> endFade() const;
    void scaleAndFadeEnd (float largest);
    void keepForReuse (std::unique_ptr<RenderRecord> record) noexcept;

    SongDelegate* delegate;
    uint64_t length = 0;
    uint64_t numChannels = 2;
    double sampleRate = 44100.0;
    double duration = 0.0;
    std::atomic<int> playhead { 0 };
    std::vector<float> scratch;
    std::vector<std::unique_ptr<Track>> tracks;
    std::unique_ptr<Arranger> arranger;
    double bpm = 0.0;
    juce::File sourceFile;
    std::shared_ptr<ResampledSampleCache> sampleCache;
    std::vector<ResampledSampleCache::Data> renderedSamples;   ///< kept for the next render
    std::unique_ptr<RenderRecord> lastRender;                   ///< what track 0 holds, while it does
    std::unique_ptr<RenderRecord> spareRecord;                  ///< memory for the next render's record
    RenderCounts renderCounts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Song)
};
