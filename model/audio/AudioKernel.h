#pragma once

#include "model/audio/Song.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class PackageCatalogue;
class Package;
class ProjectData;
struct Sample;
struct Score;

/** Told when a track of one of the kernel's songs has new content. */
class AudioKernelDelegate
{
public:
    virtual ~AudioKernelDelegate() = default;

    /** Track trackIndex (0 the generated music, 1 the video's own sound) was
        rendered or loaded again; when historyEvent is not 0 the edit that
        caused it is to be recorded as that HistoryActionType. The report does
        not say which song it comes from. Message thread, after the kernel
        operation's work is done: the delegate may call the kernel again. */
    virtual void trackChanged (int trackIndex, int historyEvent) = 0;
};

/**
    The one object between the editor and the audio output. It owns the music
    Song of the open project (track 0 the generated music, track 1 the video's
    own sound) and the preview Song of a package, a playing flag for each, and
    mixes them into output blocks: live from a song's playhead for the audio
    device, offline from a sample index for the exports.

    The editor's steps map onto it as follows: a new arrangement or a new
    package is generateSong; a new video length with the same song is
    setDuration followed by updateParts with rerender; a section edit is
    updateParts (moves, lengths, additions, removals, brand melody) or
    reshufflePart (reshuffle; a type change is updateParts without rerender,
    then reshufflePart); a package preview is loadPreview (its preview file)
    or generatePreview (a generated passage); the WAV export is writeMusicWav
    and the video export takes its sound from renderMusic.

    Concurrency. The message thread runs every operation except the live
    renderBlock (audio device thread), setFormat (any thread) and the offline
    renders (any thread, e.g. the video-export worker).
    - songLock guards the songs: the two Song objects, their tracks' buffers,
      lengths, rates and the scratch buffer. A song that replaces another
      takes over its track buffers under the lock, so the memory of the music
      is reused from song to song. Every operation that replaces,
      resizes, renders or reloads a song holds it for its whole duration, and
      so does an offline render while it reads. The live renderBlock only
      tries it: when the lock is busy the block is silence (when a playing
      flag is set) and the callback returns at once. So the audio thread never
      waits on the message thread, never allocates, and never sees a song
      half-rendered, reallocated or freed; an edit costs at most the silent
      blocks it overlaps, and the editor halts playback for edits anyway.
    - The sample cache that both songs read their samples from has a lock of
      its own; here it is only used under songLock, by the renders.
    - The two playing flags and each song's playhead are atomics used without
      the lock. A flag counts the times it was set beside its on bit: the
      audio thread clears a flag at the end of its song only when nobody has
      set it since the block began, so a start is never undone. The playhead
      advances by compare-and-swap from the position the block was read at,
      so a seek made during a block is never overwritten.
    - The music tracks follow two project volumes (plain floats of the
      project, written by the volume control on the message thread); the audio
      thread reads atomic copies of them, taken by gainsChanged() and by every
      operation on the music song and every start of playback.
    - Reports of new track content are held while the lock is taken and
      delivered to the delegate after it is released.
    - setFormat may come from the device's thread; the format is atomic. A
      song made at another rate than the device's is never played at the
      wrong speed: it plays silence until it is rendered again at the
      device's rate, which setFormat does at once on the message thread or
      posts there from any other thread.
*/
class AudioKernel final : private SongDelegate
{
public:
    AudioKernel();
    ~AudioKernel() override;

    /** Told of every report of new track content from both songs; null until
        the editor page sets itself. Message thread. */
    AudioKernelDelegate* delegate = nullptr;

    //==============================================================================
    /** The output's channel count and rate (the device's, from its
        prepareToPlay). Songs made afterwards take them; songs at another rate
        are rendered again at the new one (see the class comment). Any
        thread. */
    void setFormat (int64_t channels, double rate);

    int64_t getNumChannels() const noexcept      { return numChannels.load(); }
    double getSampleRate() const noexcept        { return sampleRate.load(); }

    //==============================================================================
    /** The resampled catalogue samples that both songs play, kept from song
        to song (see ResampledSampleCache). Its budget may be set from any
        thread. */
    ResampledSampleCache& getSampleCache() noexcept   { return *sampleCache; }

    /** Drops the cached samples: call when a new catalogue was read. Songs
        keep what they play. Any thread. */
    void catalogueChanged();

    //==============================================================================
    /** Replaces the music song with a new one at the kernel's format,
        generated from the asset manager's selected package over the project's
        sections and Score (an arrangement is made only when the score has no
        events), loads the video's own sound into track 1 and hooks the two
        tracks to the project's two volumes. Reports trackChanged (0,
        historyEvent), then trackChanged (1, 0) when the sound was loaded.
        Without a selected package the new song is empty (length 0). */
    void generateSong (PackageCatalogue* assets, double seconds, ProjectData& project, int historyEvent);

    /** A new length in seconds for the music song (all content dropped), then
        the video's own sound loaded again. Nothing without a music song. */
    void setDuration (double seconds);

    /** Loads "source.wav" of the private temporary folder into track 1 of the
        music song and reports trackChanged (1, 0); a missing or unreadable
        file changes and reports nothing. Nothing without a music song. */
    void loadSourceAudio();

    /** Brings the music song's parts in line with edited sections (from the
        selected package) and, when rerender is set, renders it again and
        reports trackChanged (0, historyEvent). Nothing without a music song
        or a selected package. */
    void updateParts (PackageCatalogue* assets, std::vector<Section> sections, bool rerender, int historyEvent);

    /** updateParts without render (history event 0), then the part at
        partIndex filled again with reshuffling on, a render and
        trackChanged (0, historyEvent). Nothing without a music song or a
        selected package.
        @throws std::out_of_range for an index outside the parts */
    void reshufflePart (PackageCatalogue* assets, std::vector<Section> sections, int partIndex, int historyEvent);

    /** Makes the music tracks follow the current values of the project
        volumes they are hooked to; call after writing one (volume control,
        undo) so the audio thread hears it from its next block. */
    void gainsChanged();

    //==============================================================================
    /** Replaces the preview song with an empty one at the kernel's format. */
    void createPreviewSong();

    /** A new preview song playing the sample's file from track 1 at 0 dB, as
        long as the file (its stated length, held to what its bytes can
        hold). A missing or unreadable file leaves the preview
        empty: it plays one silent block and ends. */
    void loadPreview (const Sample& previewSample);

    /** A new preview song generated from the package over the sections and
        score (no reshuffle); reports trackChanged (0, 0). */
    void generatePreview (Package& package, double seconds, std::vector<Section> sections, Score* score);

    //==============================================================================
    /** Mixes one block into out[ch][start ... start + numSamples) for
        ch < numChannels.
        Live (audio thread): the music song while its flag is set, then the
        preview song while its flag is set (zeroing the block first, so the
        preview replaces the music), each from its playhead with every track at
        its gain plus its volume; a flag is cleared after the block in which
        its playhead passes the song's length. With no flag set the block is
        left untouched; while an edit holds the songs it is silence. Never
        blocks, never allocates; blocks of any size.
        Offline (any thread): track 0 of the music song alone, from sample
        start, at its own gain without the volumes; the preview, the flags and
        the playheads play no part. Waits for an edit in progress. */
    void renderBlock (float* const* out, int numChannels, int64_t numSamples, int64_t start, bool offline);

    /** The whole music as the exports hold it: track 0 at its own gain, in
        one buffer of the kernel's channel count by the song's length, taken
        in one piece (an edit waits until it is done). Returns the song's
        sample rate, or 0 (buffer untouched) without a music song or with
        length 0. Any thread. */
    double renderMusic (juce::AudioBuffer<float>& out);

    /** Writes renderMusic as a 24-bit PCM WAV file at the song's own rate,
        replacing the file only once the new one is complete (through
        FileReplacement: links followed, permissions kept). False without
        music, with length 0 or when the file cannot be written; an earlier
        file of that name is then untouched. Any thread. */
    bool writeMusicWav (const juce::File& file);

    //==============================================================================
    /** Starts or stops the music; starting also stops the preview. */
    void setMusicPlaying (bool on);

    /** Starts or stops the preview; it does not start while the music plays. */
    void setPreviewPlaying (bool on);

    bool isMusicPlaying() const noexcept         { return musicFlag.isOn(); }
    bool isPreviewPlaying() const noexcept       { return previewFlag.isOn(); }

    /** playhead / length of the preview song while it plays, else of the
        music song; 0 without that song or with length 0. Just after the end
        it exceeds 1 by at most one block. */
    float getPlayProgress() const;

    /** Moves the music song's playhead to trunc (seconds * its rate). Nothing
        without a music song. Takes no lock. */
    void setPlayPosition (float seconds);

    //==============================================================================
    /** The music song, or null. Read its tracks on the message thread only. */
    const Song* getMusicSong() const noexcept    { return music.get(); }
    const Song* getPreviewSong() const noexcept  { return preview.get(); }

    /** The music song's length in samples, 0 without one. */
    uint64_t getMusicLength() const noexcept;

    /** The channel buffers and length of a track of the music song.
        @throws std::out_of_range without a music song or for an index outside
                its tracks */
    void getTrackBuffer (uint64_t trackIndex, const float* const** channels, uint64_t* length) const;

private:
    //==============================================================================
    /** A playing flag: bit 0 on, the rest counts the times it was set. */
    class PlayFlag
    {
    public:
        void set (bool on) noexcept;
        bool isOn() const noexcept                { return (state.load() & 1u) != 0; }
        uint32_t look() const noexcept            { return state.load(); }
        static bool isOn (uint32_t seen) noexcept { return (seen & 1u) != 0; }

        /** Clears the flag unless it was set since look() returned seen. */
        void clearIfUnchanged (uint32_t seen) noexcept;

    private:
        std::atomic<uint32_t> state { 0 };
    };

    /** Holds songLock for an operation; delivers the held reports when the
        operation ends. Message thread. */
    class ScopedSongEdit;

    void trackChanged (int trackIndex, int historyEvent) override;
    void deliverReports();
    std::unique_ptr<Song> makeSong();
    void replaceSong (std::unique_ptr<Song>& song);
    void loadSourceAudioLocked();
    void updatePartsLocked (Package& package, std::vector<Section> sections, bool rerender, int historyEvent);
    void adoptFormat();
    bool mixLive (Song* song, PlayFlag& flag, uint32_t seen, float* const* out, int numChannels, int64_t numSamples, int64_t start);

    std::atomic<int64_t> numChannels { 2 };
    std::atomic<double> sampleRate { 44100.0 };
    PlayFlag musicFlag, previewFlag;
    std::shared_ptr<ResampledSampleCache> sampleCache = std::make_shared<ResampledSampleCache>();
    std::unique_ptr<Song> music, preview;

    std::mutex songLock;
    int editDepth = 0;
    std::vector<std::pair<int, int>> heldReports;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioKernel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioKernel)
};
