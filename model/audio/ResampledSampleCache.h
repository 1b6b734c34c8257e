#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct Sample;

/** A catalogue sample as every event of it plays it: its first
    lengthInSamples frames (as recorded on the Sample) decoded, resampled
    linearly from its recorded rate to a song's rate and scaled by its own
    gain (decibelsToGain, no silence rule). A mono file fills channel 0 only;
    a file with more channels gives its first two. */
struct ResampledSample
{
    std::vector<float> channels[2];
    int length = 0;   ///< samples per channel at the song's rate
};

/**
    The resampled data of the samples a song's render uses, so that the
    re-render after an edit reads no file again. Entries are keyed by
    everything the data depends on (path, recorded length and rate, gain and
    the song's rate); a render marks what it uses and drops the rest when it
    ends, so the cache holds the samples of the last render only.

    Owned by a Song; message thread (or whichever thread renders that song).
*/
class ResampledSampleCache final
{
public:
    ResampledSampleCache() = default;

    /** The sample's data at the song's rate, read and resampled on first use;
        null when its file is missing or no format can read it. */
    const ResampledSample* find (const Sample& sample, double songRate);

    /** Starts a render: nothing is marked as used yet. */
    void beginRender();

    /** Ends a render: drops every entry it did not use. */
    void endRender();

    void clear()                          { entries.clear(); }
    size_t size() const noexcept          { return entries.size(); }

    /** Reads and resamples a sample without caching it; null when unreadable. */
    static std::unique_ptr<ResampledSample> load (const Sample& sample, double songRate);

private:
    //==============================================================================
    using Key = std::tuple<std::string, int64_t, double, float, double>;

    struct Entry
    {
        std::unique_ptr<ResampledSample> data;
        bool used = false;
    };

    std::map<Key, Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResampledSampleCache)
};

/** The number of samples a source of n frames at fileRate fills at songRate:
    floor (n * songRate / fileRate), 0 for a rate that is not a positive
    number, limited to the int range. */
int resampledLength (int64_t n, double fileRate, double songRate);
