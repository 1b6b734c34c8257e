/*
 * Keeps two songs, music and preview, that can be rebuilt while live rendering mixes them. Edits
 * hold songLock through ScopedSongEdit, which also holds back track reports until the lock is
 * released. Live rendering only tries the lock and gives silence when it is taken, while offline
 * rendering and export wait for it. The play state lives in two atomic flags outside the lock, so
 * rendering can stop a finished song without undoing a newer play request.
 */
#include "AudioKernel.h"

#include "model/catalogue/Package.h"
#include "model/project/ProjectData.h"
#include "model/catalogue/Sample.h"
#include "model/project/Score.h"
#include "model/audio/VectorOperations.h"
#include "platform/files/UserFolders.h"
#include "model/catalogue/PackageCatalogue.h"
#include "platform/files/SourceAudioFile.h"
#include "platform/files/FileReplacement.h"
#include "platform/audio/AudioFormats.h"
#include "platform/audio/StatedLength.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <limits>

//==============================================================================
void AudioKernel::PlayFlag::set (bool on) noexcept
{
    // Bit 0 is the on state and the bits above it count the calls. From 5 (count 2, on), set
    // (false) stores 6 (count 3, off). The count rises even when the on state stays the same,
    // which is how clearIfUnchanged notices a restart. A failed exchange reloads seen, so the next
    // try works from the current word.
    auto seen = state.load();

    while (! state.compare_exchange_weak (seen, (((seen >> 1) + 1u) << 1) | (on ? 1u : 0u)))
    {
    }
}

void AudioKernel::PlayFlag::clearIfUnchanged (uint32_t seen) noexcept
{
    // If playback was restarted since the look, for example 5 became 7, the exchange fails and the
    // new request stays on. There is no retry loop, so the strong form is needed to rule out a
    // spurious failure.
    state.compare_exchange_strong (seen, seen & ~1u);
}

//==============================================================================
class AudioKernel::ScopedSongEdit
{
public:
    // Takes the lock before raising editDepth, so the depth changes only under songLock. The mutex
    // is not recursive: code running inside an edit must call the Locked helpers and not open a
    // second edit.
    explicit ScopedSongEdit (AudioKernel& k)
        : kernel (k)
        , lock (k.songLock)
    {
        ++kernel.editDepth;
    }

    ~ScopedSongEdit()
    {
        // The order matters: deliverReports sends nothing while editDepth is above 0, and a
        // delegate that starts another kernel operation would deadlock if songLock were still
        // held.
        --kernel.editDepth;
        lock.unlock();
        kernel.deliverReports();
    }

private:
    AudioKernel& kernel;
    std::unique_lock<std::mutex> lock;

    JUCE_DECLARE_NON_COPYABLE (ScopedSongEdit)
};

//==============================================================================
AudioKernel::AudioKernel() = default;

AudioKernel::~AudioKernel()
{
    // Waits for a render in progress to finish before the songs are destroyed.
    const std::lock_guard<std::mutex> lock (songLock);
    music.reset();
    preview.reset();
}

void AudioKernel::trackChanged (int trackIndex, int historyEvent)
{
    heldReports.emplace_back (trackIndex, historyEvent);

    // Inside an edit the report stays queued, and the end of the ScopedSongEdit delivers it.
    if (editDepth == 0)
        deliverReports();
}

void AudioKernel::deliverReports()
{
    // A delegate may start another kernel operation, which delivers its own
    // reports; take the list before calling out.
    while (! heldReports.empty() && editDepth == 0)
    {
        // Copied and removed before the call, so a nested delivery goes on with the next report
        // and does not repeat this one. Without a delegate the reports are dropped.
        const auto report = heldReports.front();
        heldReports.erase (heldReports.begin());

        if (delegate != nullptr)
            delegate->trackChanged (report.first, report.second);
    }
}

std::unique_ptr<Song> AudioKernel::makeSong()
{
    auto song = std::make_unique<Song> (static_cast<SongDelegate*> (this), sampleCache);
    // A negative channel count becomes 0 before the cast, because as an unsigned number it would
    // turn into a huge count.
    song->setFormat (static_cast<uint64_t> (std::max<int64_t> (0, getNumChannels())), getSampleRate());
    return song;
}

// Must run inside an edit, since live rendering reads the song pointer under songLock. The old
// song is destroyed only by the final assignment, after its buffers have been handed over.
void AudioKernel::replaceSong (std::unique_ptr<Song>& song)
{
    auto replacement = makeSong();

    // The new song's tracks reuse the old one's memory where it fits, instead
    // of faulting in fresh pages.
    if (song != nullptr)
        replacement->takeTrackBuffers (*song);

    song = std::move (replacement);
}

void AudioKernel::catalogueChanged()
{
    sampleCache->clear();
}

//==============================================================================
void AudioKernel::setFormat (int64_t channels, double rate)
{
    numChannels.store (channels);
    // The exchange stores the new rate and returns the old one in a single step. A change of
    // channel count alone renders nothing again.
    const auto previous = sampleRate.exchange (rate);

    if (previous == rate)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        adoptFormat();
        return;
    }

    // Rendering again is left to the message thread. The weak reference turns the queued call into
    // a no-op if the kernel is gone by then.
    juce::WeakReference<AudioKernel> weak (this);
    juce::MessageManager::callAsync ([weak]
    {
        if (auto* kernel = weak.get())
            kernel->adoptFormat();
    });
}

void AudioKernel::adoptFormat()
{
    const ScopedSongEdit edit (*this);
    // Reads the current rate instead of receiving one, so after several quick changes the first
    // queued call adopts the latest rate and the later ones find nothing to do.
    const auto rate = getSampleRate();

    if (music != nullptr && music->getSampleRate() != rate && music->renderAtRate (rate))
        trackChanged (1, 0);

    if (preview != nullptr && preview->getSampleRate() != rate)
        preview->renderAtRate (rate);
}

//==============================================================================
void AudioKernel::generateSong (PackageCatalogue* assets, double seconds, ProjectData& project, int historyEvent)
{
    const ScopedSongEdit edit (*this);
    replaceSong (music);

    auto* package = assets != nullptr ? assets->selectedPackage : nullptr;

    if (package != nullptr)
    {
        music->generate (*package, seconds, project.sections.getSections(), &project.score, historyEvent, true);
    }
    else
    {
        // Without a selected package the new song is still generated, from an empty package with
        // length 0 and no score, so music is never left null here.
        Package none;
        music->generate (none, 0.0, {}, nullptr, historyEvent, true);
    }

    loadSourceAudioLocked();
    // Passes the addresses of the project's gain values, so gainsChanged can later refresh the
    // tracks without being given the values again.
    music->getTrack (0).setGainOffset (&project.scoreTrackSettings.gain);
    music->getTrack (1).setGainOffset (&project.sourceTrackSettings.gain);
}

void AudioKernel::setDuration (double seconds)
{
    if (music == nullptr)
        return;

    const ScopedSongEdit edit (*this);
    music->setLength (seconds);
    loadSourceAudioLocked();
}

void AudioKernel::loadSourceAudio()
{
    if (music == nullptr)
        return;

    const ScopedSongEdit edit (*this);
    loadSourceAudioLocked();
}

// The caller must hold songLock through a ScopedSongEdit and have checked that music is not null.
// A report is queued only when the file exists and loads.
void AudioKernel::loadSourceAudioLocked()
{
    const auto file = sourceAudioFile();

    if (file != juce::File() && platform::fileExists (file) && music->loadSourceAudio (file))
        trackChanged (1, 0);
}

void AudioKernel::updateParts (PackageCatalogue* assets, std::vector<Section> sections, bool rerender, int historyEvent)
{
    auto* package = assets != nullptr ? assets->selectedPackage : nullptr;

    if (music == nullptr || package == nullptr)
        return;

    const ScopedSongEdit edit (*this);
    updatePartsLocked (*package, std::move (sections), rerender, historyEvent);
}

void AudioKernel::updatePartsLocked (Package& package, std::vector<Section> sections, bool rerender, int historyEvent)
{
    music->updateParts (package, std::move (sections), rerender, historyEvent);
    gainsChanged();
}

void AudioKernel::reshufflePart (PackageCatalogue* assets, std::vector<Section> sections, int partIndex, int historyEvent)
{
    auto* package = assets != nullptr ? assets->selectedPackage : nullptr;

    if (music == nullptr || package == nullptr)
        return;

    const ScopedSongEdit edit (*this);
    // The parts are first matched to the given sections, so that partIndex refers to the current
    // list. This step passes history event 0; only the reshuffle carries the caller's event. Both
    // run under one lock, so no live block is mixed between them.
    updatePartsLocked (*package, std::move (sections), false, 0);
    music->reshufflePart (*package, partIndex, historyEvent);
}

void AudioKernel::gainsChanged()
{
    if (music == nullptr)
        return;

    for (size_t i = 0; i < Song::trackCount; ++i)
        music->getTrack (i).refreshGainOffset();
}

//==============================================================================
void AudioKernel::createPreviewSong()
{
    const ScopedSongEdit edit (*this);
    replaceSong (preview);
}

void AudioKernel::loadPreview (const Sample& previewSample)
{
    const ScopedSongEdit edit (*this);
    replaceSong (preview);

    // A relative path becomes an empty File, which gives no reader and leaves the preview at
    // length 0.
    const juce::File file (juce::File::isAbsolutePath (previewSample.localPath) ? juce::File (previewSample.localPath) : juce::File());
    std::unique_ptr<juce::AudioFormatReader> reader;

    if (file != juce::File() && platform::fileExists (file))
        reader.reset (getAudioFormatManager().createReaderFor (file));

    // An empty preview keeps none of the memory it took over; the track is
    // never longer than the file's bytes can fill, whatever its header says.
    const auto seconds = reader != nullptr && reader->sampleRate > 0.0
                           ? static_cast<double> (platform::boundedLength (*reader, file)) / reader->sampleRate
                           : 0.0;
    // The reader served only to find the length, and is closed before the song loads the file
    // itself. For example, 88200 samples at 44100 Hz make 2 seconds.
    reader.reset();
    preview->setLength (seconds);

    if (preview->getLength() > 0)
        preview->loadSourceAudio (file);
}

void AudioKernel::generatePreview (Package& package, double seconds, std::vector<Section> sections, Score* score)
{
    const ScopedSongEdit edit (*this);
    replaceSong (preview);
    preview->generate (package, seconds, std::move (sections), score, 0, false);
}

//==============================================================================
namespace
{
// Here start is an offset into each output channel, so the silence begins at out[ch] + start.
// Working in steps of scratchSize keeps every count within int.
void zeroBlock (float* const* out, int numChannels, int64_t numSamples, int64_t start)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int64_t done = 0; done < numSamples; done += Song::scratchSize)
            vectorZero (out[ch] + start + done, static_cast<int> (std::min<int64_t> (Song::scratchSize, numSamples - done)));
}

// mixBlock takes its sample count as an int, so 64-bit lengths are split into pieces. A request
// for 2500000 samples becomes two pieces of 1048576 and one of 402848.
constexpr int64_t largestMixPiece = 1 << 20;
} // namespace

bool AudioKernel::mixLive (Song* song, PlayFlag& flag, uint32_t seen, float* const* out, int outChannels, int64_t numSamples, int64_t start)
{
    if (! PlayFlag::isOn (seen) || song == nullptr)
        return false;

    // After a rate change the song stays silent, with its flag still on, until adoptFormat has
    // rendered it at the new rate.
    if (song->getSampleRate() != getSampleRate())
    {
        zeroBlock (out, outChannels, numSamples, start);
        return true;
    }

    auto ended = false;

    for (int64_t done = 0; done < numSamples; done += largestMixPiece)
        ended = song->mixBlock (out, outChannels, static_cast<int> (std::min (largestMixPiece, numSamples - done)), start + done, false);

    // Uses the word read at the start of the block, so a play request made during mixing survives
    // the end of the song.
    if (ended)
        flag.clearIfUnchanged (seen);

    return true;
}

void AudioKernel::renderBlock (float* const* out, int outChannels, int64_t numSamples, int64_t start, bool offline)
{
    if (out == nullptr || outChannels <= 0 || numSamples <= 0)
        return;

    if (offline)
    {
        // Offline rendering waits for an edit to finish, ignores the play flags and mixes only the
        // music.
        const std::lock_guard<std::mutex> lock (songLock);

        if (music == nullptr)
            return;

        for (int64_t done = 0; done < numSamples; done += largestMixPiece)
            music->mixBlock (out, outChannels, static_cast<int> (std::min (largestMixPiece, numSamples - done)), start + done, true);

        return;
    }

    // Both flags are read before the lock is tried, so that a later change shows up as a different
    // word. When neither is on, the output is left untouched.
    const auto musicSeen = musicFlag.look();
    const auto previewSeen = previewFlag.look();

    if (! PlayFlag::isOn (musicSeen) && ! PlayFlag::isOn (previewSeen))
        return;

    // Live rendering must not wait for a long edit, so a busy lock costs one silent block instead.
    std::unique_lock<std::mutex> lock (songLock, std::try_to_lock);

    if (! lock.owns_lock())
    {
        zeroBlock (out, outChannels, numSamples, start);
        return;
    }

    mixLive (music.get(), musicFlag, musicSeen, out, outChannels, numSamples, start);
    mixLive (preview.get(), previewFlag, previewSeen, out, outChannels, numSamples, start);
}

double AudioKernel::renderMusic (juce::AudioBuffer<float>& out)
{
    // Held for the whole render, so live playback is silent meanwhile. A result of 0.0 means there
    // was nothing to render, and writeMusicWav stops on it.
    const std::lock_guard<std::mutex> lock (songLock);

    if (music == nullptr || music->getLength() == 0)
        return 0.0;

    const auto length = static_cast<int> (music->getLength());
    const auto channels = static_cast<int> (std::clamp<int64_t> (getNumChannels(), 1, std::numeric_limits<int>::max()));
    out.setSize (channels, length);

    // 64-bit steps: the last step past a length near the int limit must not overflow.
    for (int64_t start = 0; start < length; start += Song::scratchSize)
        music->mixBlock (out.getArrayOfWritePointers(), channels,
                         static_cast<int> (std::min<int64_t> (Song::scratchSize, length - start)), start, true);

    return music->getSampleRate();
}

bool AudioKernel::writeMusicWav (const juce::File& file)
{
    juce::AudioBuffer<float> buffer;
    // The music is rendered to memory first, so songLock is already free again while the file is
    // written.
    const auto rate = renderMusic (buffer);

    if (rate <= 0.0)
        return false;

    // Written beside the target and put in place only when complete: a
    // failed export leaves an earlier file of that name as it was.
    FileReplacement replacement (file);

    if (! replacement.isReady())
        return false;

    auto stream = std::make_unique<juce::FileOutputStream> (replacement.getTemporaryFile(), 16384);

    if (stream->failedToOpen())
        return false;

    // The writer will own the stream, and this plain pointer still gives access to its status and
    // position.
    auto* const output = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output, rate,
                                                                          static_cast<unsigned int> (buffer.getNumChannels()),
                                                                          24, {}, 0));

    if (writer == nullptr)
        return false;

    // A created writer deletes the stream itself, so ownership is given up only now. Had creation
    // failed, the unique_ptr would still free it.
    stream.release();

    // flush() writes the final header and syncs the file, so a full disk
    // shows in the stream's status, or in the file's size, before the writer
    // closes it.
    if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()) || ! writer->flush()
        || output->getStatus().failed())
        return false;

    // The position has to be read before the reset, which destroys the stream. The reset in turn
    // closes the file before commit puts it in place.
    const auto size = output->getPosition();
    writer.reset();
    return replacement.commit (size);
}

//==============================================================================
void AudioKernel::setMusicPlaying (bool on)
{
    if (on)
    {
        // Gains are refreshed before the music starts, and the preview is switched off first so
        // that the two flags are not left on together.
        gainsChanged();
        previewFlag.set (false);
    }

    musicFlag.set (on);
}

void AudioKernel::setPreviewPlaying (bool on)
{
    // While the music plays, a request to start the preview switches it off instead.
    previewFlag.set (on && ! musicFlag.isOn());
}

float AudioKernel::getPlayProgress() const
{
    const auto* song = isPreviewPlaying() ? preview.get() : music.get();

    // An empty song would otherwise lead to a division by zero.
    if (song == nullptr || song->getLength() == 0)
        return 0.0f;

    return static_cast<float> (song->getPlayhead()) / static_cast<float> (song->getLength());
}

void AudioKernel::setPlayPosition (float seconds)
{
    if (music != nullptr)
        music->setPlayPosition (seconds);
}

uint64_t AudioKernel::getMusicLength() const noexcept
{
    return music != nullptr ? music->getLength() : 0;
}

void AudioKernel::getTrackBuffer (uint64_t trackIndex, const float* const** channels, uint64_t* length) const
{
    if (music == nullptr)
        throw std::out_of_range ("No music song");

    const auto& track = music->getTrack (static_cast<size_t> (trackIndex));

    // Either output pointer may be null when the caller wants only the other value.
    if (channels != nullptr)
        *channels = track.getChannels();

    if (length != nullptr)
        *length = track.getLength();
}
