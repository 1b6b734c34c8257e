#pragma once

#include "model/audio/SampleMemory.h"
#include "platform/files/FileIdentity.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

struct Sample;

/** A catalogue sample as every event of it plays it: its first
    lengthInSamples frames (as recorded on the Sample, silence past the
    file's end; a header claiming more than the file's bytes can hold is
    held to the bytes, platform::boundedLength, and no record to more than
    four times the file's frames) decoded, resampled
    linearly from its recorded rate to a song's rate and scaled by its own
    gain (decibelsToGain, no silence rule). A mono file fills channel 0 only;
    a file with more channels gives its first two. Never changes once made,
    so any number of songs and threads may read it at once.

    A second channel that holds exactly the first one's values (a mono sound
    in a stereo file) is the first one: channels[1] == channels[0]; one of
    nothing but +0 (a mono file) is null. Either way it is kept once. */
struct ResampledSample
{
    ResampledSample() = default;

    /** Room for count samples in each of storedChannels channels (1 or 2),
        left uninitialised (the resampler writes every sample), from the
        given memory (the system's when null). channels[1] is the second
        stored channel, or null when one is stored.
        @throws std::bad_alloc */
    void allocate (int count, size_t storedChannels, const std::shared_ptr<SampleMemory>& memory);

    /** Once both stored channels are written, for a second one of nothing
        but +0: it is null from then on. */
    void dropSecondChannel() noexcept;

    /** The memory the data takes. */
    size_t getNumBytes() const noexcept          { return storedChannels * static_cast<size_t> (length) * sizeof (float); }

    float* channels[2] = {};
    int length = 0;   ///< samples per channel at the song's rate

private:
    SampleBlock storage;
    size_t storedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (ResampledSample)
};

/**
    The resampled data of catalogue samples, shared by every song and preview
    that plays them, so that a new song of a package whose samples were read
    before, and every re-render after an edit, reads no file again.

    An entry is keyed by everything its data depends on: the file's path and
    identity (device, inode, size, modification time: a file the catalogue
    replaced is read again), the length and rate recorded on the Sample, its
    gain and the song's rate. It is made on first use and held until the
    catalogue changes (clear) or, once the held data passes the budget, until
    it is the least recently used. Data a song still plays stays alive after
    the cache let go of it, and is found again as long as it lives, so no
    sample is ever held twice. The memory of data that is gone, and the
    buffers files are read into, are kept within the budget for the samples
    read next (see SampleMemory), so reading a package again costs no fresh
    pages.

    Threads: every member may be called from any thread; one mutex guards the
    entries and is never held while a file is read and resampled (two threads
    that want the same new sample may both read it; one copy is kept). In the
    program the AudioKernel's songs use it under the kernel's song lock on the
    message thread; songs made outside a kernel (tests, benchmarks) each have
    one of their own.
*/
class ResampledSampleCache final
{
public:
    /** Enough for the samples of a few packages. */
    static constexpr size_t defaultBudget = size_t { 256 } << 20;

    explicit ResampledSampleCache (size_t budgetInBytes = defaultBudget);

    using Data = std::shared_ptr<const ResampledSample>;

    /** Everything a sample's data depends on. Numbers are compared by their
        bits, so every value (not-a-number too) orders strictly. */
    struct Key
    {
        std::string path;
        platform::FileIdentity file;
        int64_t lengthInSamples = 0;
        uint64_t fileRateBits = 0;
        uint32_t gainBits = 0;
        uint64_t songRateBits = 0;

        auto tied() const noexcept   { return std::tie (path, file, lengthInSamples, fileRateBits, gainBits, songRateBits); }
        bool operator< (const Key& other) const noexcept    { return tied() < other.tied(); }
        bool operator== (const Key& other) const noexcept   { return tied() == other.tied(); }
    };

    /** The key of the sample at the song's rate, with its file as it is now
        (one stat call). */
    static Key keyFor (const Sample& sample, double songRate);

    /** The sample's data at the song's rate: the cached data, or read and
        resampled now. Null when its file is missing or no format can read
        it (nothing is remembered then). The key must be keyFor (sample,
        songRate). */
    Data find (const Sample& sample, double songRate, const Key& key);
    Data find (const Sample& sample, double songRate)   { return find (sample, songRate, keyFor (sample, songRate)); }

    /** find() for each of the samples, in their order, with the ones not
        held yet read and resampled on up to `threads` threads at once (the
        calling thread among them): the first song of a package decodes each
        of its files, and they do not depend on each other. */
    std::vector<Data> findAll (const std::vector<const Sample*>& samples, double songRate, int threads);

    /** Lets go of every entry (the catalogue changed). Songs keep the data
        they play. */
    void clear();

    /** The most data held for later songs, in bytes; held data beyond it is
        dropped at once, least recently used first. */
    void setBudget (size_t budgetInBytes);
    size_t getBudget() const;

    /** The data held for later songs: its bytes and its number of entries. */
    size_t getNumBytes() const;
    size_t size() const;

    /** The memory kept for samples read later, in bytes: with the data that
        is alive, it stays within the budget. */
    size_t getSpareBytes() const                 { return memory->getSpareBytes(); }

    /** Reads and resamples a sample without caching it, into new memory from
        the system (or from the given memory); null when unreadable. Any
        thread. */
    static std::shared_ptr<ResampledSample> load (const Sample& sample, double songRate,
                                                  const std::shared_ptr<SampleMemory>& memory = nullptr);

private:
    //==============================================================================
    struct Entry;
    using Entries = std::map<Key, Entry>;

    struct Entry
    {
        std::weak_ptr<const ResampledSample> data;   ///< while anyone plays it
        Data held;                                   ///< while within the budget
        std::list<Entries::iterator>::iterator use;  ///< place in the order of use, while held
    };

    Data reviveLocked (const Key& key);
    void holdLocked (Entries::iterator entry, const Data& data);
    void trimLocked();
    void forgetUnusedLocked();

    const std::shared_ptr<SampleMemory> memory;
    mutable std::mutex lock;
    Entries entries;
    std::list<Entries::iterator> useOrder;   ///< held entries, least recently used first
    size_t budget;
    size_t heldBytes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResampledSampleCache)
};

/** The number of samples a source of n frames at fileRate fills at songRate:
    floor (n * songRate / fileRate), 0 for a rate that is not a positive
    number, limited to the int range. */
int resampledLength (int64_t n, double fileRate, double songRate);
