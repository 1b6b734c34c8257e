// The resampled samples that songs share: one copy per file, song rate and
// gain; a file the catalogue replaced is read again; the budget drops the
// least recently used data, while data a song still plays is found again;
// many threads at once get one copy.

#include "model/audio/ResampledSampleCache.h"
#include "model/audio/Track.h"
#include "model/audio/VectorOperations.h"
#include "model/catalogue/Sample.h"

#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace
{
// Files are written at this rate by default, so a song at the same rate needs no resampling.
constexpr double cacheRate = 8000.0;
constexpr size_t bytesOf1000 = 1000 * sizeof (float);   // the same in both channels: kept once

// Writes a stereo file holding one constant value and returns a record for it. A constant makes
// the expected sample known at whichever index a test looks. The write is checked with EXPECT
// because the fatal ASSERT macros can't be used in a function that returns a value.
std::unique_ptr<Sample> dcSample (const juce::String& name, float value, int64_t frames = 1000, double fileRate = cacheRate)
{
    const auto file = testsound::scratchFile (name);
    EXPECT_TRUE (testsound::writeWav (file, fileRate, 2, frames, [value] (int, int64_t) { return value; }));
    return testsound::sampleForFile (file, SampleType::event);
}

// Tells the two zeros apart and lets a NaN match the same NaN, which the odd values further down
// need.
bool bitIdentical (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

TEST (ResampledSampleCache, OneCopyForEachFileSongRateAndGain)
{
    ResampledSampleCache cache;
    auto sample = dcSample ("dc.wav", 0.5f);

    // Identity is tested by comparing the shared pointers: the same pointer means the same copy,
    // not just equal contents.
    const auto first = cache.find (*sample, cacheRate);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (cache.find (*sample, cacheRate), first);
    // A key worked out beforehand must lead to the same entry as the lookup that makes its own.
    EXPECT_EQ (cache.find (*sample, cacheRate, ResampledSampleCache::keyFor (*sample, cacheRate)), first);
    EXPECT_EQ (cache.size(), 1u);
    EXPECT_EQ (cache.getNumBytes(), bytesOf1000);

    // Twice the song rate turns 1000 frames into 2000 samples, held as a separate entry.
    const auto faster = cache.find (*sample, 2 * cacheRate);
    ASSERT_NE (faster, nullptr);
    EXPECT_NE (faster, first);
    EXPECT_EQ (faster->length, 2000);

    // The gain is read from the record at each lookup and is already applied in the data. Changing
    // it therefore makes a new entry, and the data handed out before keeps its old level.
    sample->gain = -6.0f;
    const auto quieter = cache.find (*sample, cacheRate);
    ASSERT_NE (quieter, nullptr);
    EXPECT_NE (quieter, first);
    EXPECT_EQ (quieter->channels[1][10], 0.5f * decibelsToGain (-6.0f));
    EXPECT_EQ (first->channels[1][10], 0.5f);
    EXPECT_EQ (cache.size(), 3u);
}

TEST (ResampledSampleCache, AFileTheCatalogueReplacedIsReadAgain)
{
    // A way to alter the file between two lookups, and whether the second lookup should notice.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> change;
        bool readAgain;
    };

    // An ASSERT that fails inside a lambda leaves only the lambda; the test itself goes on.
    const auto rewrite = [] (const juce::File& file)
    {
        ASSERT_TRUE (testsound::writeWav (file, cacheRate, 2, 1000, [] (int, int64_t) { return 0.25f; }));
    };

    const Case cases[] = {
        { "unchanged", [] (const juce::File&) {}, false },
        { "rewritten", rewrite, true },
        { "replaced by another file", [] (const juce::File& file)
          {
              const auto other = testsound::scratchFile ("other.wav");
              ASSERT_TRUE (testsound::writeWav (other, cacheRate, 2, 1000, [] (int, int64_t) { return 0.25f; }));
              ASSERT_TRUE (other.moveFileTo (file));
          },
          true },
        { "touched", [] (const juce::File& file) { ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5))); }, true },
        // The cache goes by the directory entry, as it must to read nothing.
        { "changed behind its back", [] (const juce::File& file) { ASSERT_TRUE (testsound::silenceKeepingIdentity (file)); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ResampledSampleCache cache;
        auto sample = dcSample ("dc.wav", 0.5f);
        const auto before = cache.find (*sample, cacheRate);
        ASSERT_NE (before, nullptr);

        // Only the file changes. The record is the same object with the same path, so the cache
        // has to notice the change from the file itself.
        c.change (juce::File (sample->localPath));
        const auto after = cache.find (*sample, cacheRate);
        ASSERT_NE (after, nullptr);

        // The old data is still held by before, so new data can't land at its address and look
        // like the same copy.
        EXPECT_EQ (after != before, c.readAgain);
        // A touched file is read again but still holds 0.5. One silenced with its identity kept
        // isn't read, so the old 0.5 is expected there too.
        EXPECT_EQ (after->channels[0][600], c.readAgain && c.name != std::string ("touched") ? 0.25f : 0.5f);
    }
}

TEST (ResampledSampleCache, KeepsTheMostRecentlyUsedWithinItsBudgetAndFindsWhatSongsStillPlay)
{
    // Each sound takes 4000 bytes, so this budget of 8010 has room for two; a third would bring
    // the total to 12000.
    ResampledSampleCache cache (2 * bytesOf1000 + 10);
    auto a = dcSample ("a.wav", 0.1f), b = dcSample ("b.wav", 0.2f), c = dcSample ("c.wav", 0.3f);

    // Weak pointers let the test watch the data without keeping it alive, so they expire when the
    // cache drops it.
    const std::weak_ptr<const ResampledSample> firstA = cache.find (*a, cacheRate);
    const std::weak_ptr<const ResampledSample> firstB = cache.find (*b, cacheRate);
    EXPECT_EQ (cache.find (*a, cacheRate), firstA.lock());   // a is now the most recent
    // The lookup just before made b the least recently used, so b is the one that makes way for c.
    const std::weak_ptr<const ResampledSample> firstC = cache.find (*c, cacheRate);

    EXPECT_TRUE (firstB.expired());
    EXPECT_FALSE (firstA.expired());
    EXPECT_FALSE (firstC.expired());
    EXPECT_EQ (cache.size(), 2u);
    EXPECT_EQ (cache.getNumBytes(), 2 * bytesOf1000);

    // Data a song holds outlives the cache's budget and is found again, not
    // read a second time.
    const auto playing = cache.find (*a, cacheRate);
    // A budget of zero makes the cache give up its entries. Data for c then has no owner left and
    // dies, while playing keeps the data for a alive, which the next lookup must return.
    cache.setBudget (0);
    EXPECT_EQ (cache.size(), 0u);
    EXPECT_EQ (cache.getNumBytes(), 0u);
    EXPECT_TRUE (firstC.expired());
    EXPECT_EQ (cache.find (*a, cacheRate), playing);

    // With room again, looking up the data still in use makes it a counted entry once more.
    cache.setBudget (ResampledSampleCache::defaultBudget);
    EXPECT_EQ (cache.find (*a, cacheRate), playing);
    EXPECT_EQ (cache.size(), 1u);

    cache.clear();
    EXPECT_EQ (cache.size(), 0u);
    // Clearing drops only the cache's share of the data; the holder can go on reading it.
    EXPECT_EQ (playing->channels[0][5], 0.1f);
}

TEST (ResampledSampleCache, UnreadableSamplesAreNotRemembered)
{
    ResampledSampleCache cache;
    const auto file = testsound::scratchFile ("late.wav");
    // The record is filled in by hand because the file doesn't exist yet.
    auto sample = std::make_unique<Sample> ("late.wav");
    sample->localPath = file.getFullPathName().toStdString();
    sample->lengthInSamples = 1000;
    sample->sampleRate = cacheRate;

    // A failed read returns null and leaves no entry. If the failure were remembered, the lookup
    // after the file is written would still come back empty.
    EXPECT_EQ (cache.find (*sample, cacheRate), nullptr);
    EXPECT_EQ (cache.size(), 0u);

    ASSERT_TRUE (testsound::writeWav (file, cacheRate, 2, 1000, [] (int, int64_t) { return 0.5f; }));
    const auto found = cache.find (*sample, cacheRate);
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->channels[0][0], 0.5f);

    // A bare file name instead of the full path gives null, even though data read from that file
    // is already held.
    sample->localPath = "late.wav";
    EXPECT_EQ (cache.find (*sample, cacheRate), nullptr);
}

TEST (ResampledSampleCache, FindAllReadsWhatIsNotHeldOnSeveralThreadsAndAnswersInOrder)
{
    ResampledSampleCache cache;
    std::vector<std::unique_ptr<Sample>> owned;
    std::vector<const Sample*> samples;

    for (int i = 0; i < 12; ++i)
    {
        // Each sound has its own level, from 0.05 to 0.6, so an answer in the wrong place is
        // noticed.
        owned.push_back (dcSample ("all-" + juce::String (i) + ".wav", 0.05f * static_cast<float> (i + 1)));
        samples.push_back (owned.back().get());
    }

    // One held before, one whose file is missing, and one asked twice.
    const auto held = cache.find (*samples[3], cacheRate);
    ASSERT_NE (held, nullptr);
    auto missing = std::make_unique<Sample> ("missing.wav");
    missing->localPath = testsound::scratchFile ("missing.wav").getFullPathName().toStdString();
    missing->lengthInSamples = 1000;
    missing->sampleRate = cacheRate;
    // The missing file becomes index 12 and the repeated sample 5 index 13, after the twelve
    // readable ones.
    samples.push_back (missing.get());
    samples.push_back (samples[5]);

    // Both passes use the same cache, so the second must give the same answers when the readable
    // samples are already held.
    for (const auto threads : { 1, 4 })
    {
        SCOPED_TRACE (threads);
        const auto found = cache.findAll (samples, cacheRate, threads);
        ASSERT_EQ (found.size(), samples.size());
        EXPECT_EQ (found[3], held);
        // A file that can't be read leaves a null in its own place, so the answers after it don't
        // shift.
        EXPECT_EQ (found[12], nullptr);
        EXPECT_EQ (found[13], found[5]);

        for (size_t i = 0; i < 12; ++i)
        {
            ASSERT_NE (found[i], nullptr) << i;
            EXPECT_EQ (found[i]->channels[0][500], 0.05f * static_cast<float> (i + 1)) << i;
            EXPECT_EQ (cache.find (*samples[i], cacheRate), found[i]) << i << ": one copy, held";
        }

        // Twelve entries for fourteen requests: the missing file adds none, and the repeated
        // sample shares the one it has.
        EXPECT_EQ (cache.size(), 12u);
    }
}

TEST (ResampledSampleCache, DataIsTheInterpolationOfTheFileAtEveryRatio)
{
    // Values that are not finite spoil their neighbours' interpolation; at
    // the song's own rate too, where the file is read straight in place.
    const float values[] = { 0.5f, std::numeric_limits<float>::infinity(), -0.0f, 0.25f, std::nanf (""),
                             1.0f, -std::numeric_limits<float>::infinity(), 0.75f, -0.0f, 0.125f, -0.5f };
    constexpr int n = static_cast<int> (std::size (values));
    const auto file = testsound::scratchFile ("odd.wav");
    ASSERT_TRUE (testsound::writeWav (file, cacheRate, 1, n, [&values] (int, int64_t i) { return values[i]; }));

    // In file frames per output sample, the steps are 1, 0.5, 2 and about 1.43.
    for (const double songRate : { cacheRate, 2 * cacheRate, 0.5 * cacheRate, 0.7 * cacheRate })
    {
        SCOPED_TRACE (songRate);
        const auto sample = testsound::sampleForFile (file, SampleType::event, -3.0f);
        // Loads directly, with no cache object involved, so each rate is read from the file.
        const auto data = ResampledSampleCache::load (*sample, songRate);
        ASSERT_NE (data, nullptr);

        const auto m = resampledLength (n, cacheRate, songRate);
        ASSERT_EQ (data->length, m);
        // The expected data is built in the same order: a ramp of positions from 0, interpolation
        // between file values, then the gain. At twice the rate the positions run 0, 0.5, 1, 1.5.
        // Zero times infinity is a NaN, so even a neighbour of weight zero can spoil a value.
        std::vector<float> positions (static_cast<size_t> (m)), expected (static_cast<size_t> (m));
        vectorRamp (0.0f, static_cast<float> (cacheRate / songRate), positions.data(), m);
        linearInterpolate (positions.data(), values, n, expected.data(), static_cast<uint64_t> (m));
        vectorMultiplyByConstant (expected.data(), decibelsToGain (-3.0f), expected.data(), m);

        for (int i = 0; i < m; ++i)
            EXPECT_TRUE (bitIdentical (data->channels[0][i], expected[static_cast<size_t> (i)])) << i << ": " << data->channels[0][i];

        // The silent second channel of a mono file takes no memory.
        EXPECT_EQ (data->channels[1], nullptr);
        // Only the first channel is counted, at four bytes a sample.
        EXPECT_EQ (data->getNumBytes(), static_cast<size_t> (m) * sizeof (float));
    }
}

TEST (ResampledSampleCache, AChannelEqualToTheFirstOrSilentIsKeptOnce)
{
    // What a file holds, and how its second channel should be kept: shared means both channels
    // have the same pointer, silent means the second is null. With neither, both channels have
    // memory of their own.
    struct Case
    {
        const char* name;
        int channels;
        testsound::SampleValue value;
        bool shared, silent;
    };

    // In the last case the channels differ only at frame 999, where the right one holds -0.0. The
    // two compare equal with ==, yet they must be kept apart, so equality here goes by the bits.
    const Case cases[] = {
        { "stereo", 2, [] (int ch, int64_t i) { return ch == 0 ? 0.25f : 0.001f * static_cast<float> (i % 100); }, false, false },
        { "mono in stereo", 2, [] (int, int64_t i) { return 0.001f * static_cast<float> (i % 100); }, true, false },
        { "mono", 1, [] (int, int64_t i) { return 0.001f * static_cast<float> (i % 100); }, false, true },
        { "one value apart", 2, [] (int ch, int64_t i) { return ch == 1 && i == 999 ? -0.0f : 0.0f; }, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = testsound::scratchFile ("sound.wav");
        ASSERT_TRUE (testsound::writeWav (file, cacheRate, c.channels, 1000, c.value));

        // Sharing must hold both for a file at the song's own rate and for one that is resampled.
        for (const double songRate : { cacheRate, 1.5 * cacheRate })
        {
            const auto data = ResampledSampleCache::load (*testsound::sampleForFile (file, SampleType::event), songRate);
            ASSERT_NE (data, nullptr);
            const auto m = static_cast<size_t> (data->length);
            EXPECT_EQ (data->channels[1] == data->channels[0], c.shared);
            EXPECT_EQ (data->channels[1] == nullptr, c.silent);
            EXPECT_EQ (data->getNumBytes(), (c.shared || c.silent ? 1 : 2) * m * sizeof (float));
            // The last sample equals the file value at or before its position. With 1500 samples
            // at 1.5 times the rate, that position is 1499 / 1.5 = 999.33, past the final frame,
            // so the value of frame 999 is expected unchanged.
            EXPECT_EQ (data->channels[0][m - 1], c.value (0, static_cast<int64_t> (std::floor (static_cast<double> (m - 1) * cacheRate / songRate))));
        }
    }
}

TEST (ResampledSampleCache, ThreadsThatWantTheSameSamplesGetOneCopy)
{
    // Room for five of the eight sounds, so entries keep being dropped while the threads run.
    ResampledSampleCache cache (5 * bytesOf1000);
    std::vector<std::unique_ptr<Sample>> samples;

    for (int i = 0; i < 8; ++i)
        samples.push_back (dcSample ("s" + juce::String (i) + ".wav", 0.1f * static_cast<float> (i + 1)));

    constexpr int threadCount = 4;
    // Sized before the threads start. Each thread touches only its own element, so these results
    // need no lock.
    std::vector<std::vector<ResampledSampleCache::Data>> found (threadCount);
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
    {
        // The thread's number is captured by value because the loop goes on changing t. The rest
        // is captured by reference, which holds because the threads are joined before any of it
        // goes away.
        threads.emplace_back ([&, t]
        {
            auto& mine = found[static_cast<size_t> (t)];
            mine.resize (samples.size());

            // Each thread holds what it found, as a song does, while the
            // budget keeps dropping the rest.
            for (int round = 0; round < 10; ++round)
                for (size_t k = 0; k < samples.size(); ++k)
                {
                    // The threads start three samples apart, at 0, 3, 6 and 1, so they ask for
                    // different sounds at first and then cross each other's.
                    const auto index = (k + static_cast<size_t> (t) * 3) % samples.size();
                    auto data = cache.find (*samples[index], cacheRate);

                    // Once a thread holds a sound, each later lookup must return that same copy,
                    // even if the cache has dropped its entry meanwhile.
                    if (data == nullptr || (mine[index] != nullptr && data != mine[index]))
                        ADD_FAILURE() << "thread " << t << ", sample " << index;

                    mine[index] = std::move (data);
                }
        });
    }

    // The results are read only after every thread has ended.
    for (auto& thread : threads)
        thread.join();

    for (size_t k = 0; k < samples.size(); ++k)
    {
        SCOPED_TRACE (k);

        for (int t = 1; t < threadCount; ++t)
            EXPECT_EQ (found[static_cast<size_t> (t)][k], found[0][k]);

        EXPECT_EQ (found[0][k]->channels[0][7], 0.1f * static_cast<float> (k + 1));
    }

    // All eight sounds are still held in found, 32000 bytes in total, so the count can only cover
    // what the cache itself keeps.
    EXPECT_LE (cache.getNumBytes(), 5 * bytesOf1000);
}

TEST (ResampledSampleCache, SamplesReadAgainReuseTheMemoryOfThoseThatWentWithinTheBudget)
{
    // The files are read through one buffer of 2 x 1000 floats; each sound
    // is the same in both channels, so its data takes 1000.
    constexpr size_t readBuffer = 2 * bytesOf1000;
    auto a = dcSample ("a.wav", 0.1f), b = dcSample ("b.wav", 0.2f);

    // The second budget is 8000 + 4000 = 12000 bytes, too little for the read buffer and both
    // sounds together.
    for (const auto budget : { ResampledSampleCache::defaultBudget, readBuffer + bytesOf1000 })
    {
        SCOPED_TRACE (budget);
        ResampledSampleCache cache (budget);
        auto first = cache.find (*a, cacheRate);
        auto second = cache.find (*b, cacheRate);
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        // Spare memory shares the budget with the data. Two sounds take 8000 bytes and the read
        // buffer another 8000, so it is kept only from 16000 bytes up; with 12000 the spare count
        // must be zero.
        EXPECT_EQ (cache.getSpareBytes(), budget >= readBuffer + 2 * bytesOf1000 ? readBuffer : 0u);

        // A new catalogue: the data goes once the songs that play it let go.
        cache.clear();
        // Measured after the clear but before the holders let go, so the growth that follows comes
        // from the two sounds alone.
        const auto spareWhilePlayed = cache.getSpareBytes();
        // Bare addresses, kept only to compare with later ones; they don't keep the data alive.
        const std::vector<const float*> before { first->channels[0], second->channels[0] };
        first.reset();
        second.reset();
        // Memory that comes back must also stay within the budget, however small it is.
        EXPECT_LE (cache.getSpareBytes(), budget);

        // The exact amounts below hold only when the budget has room for everything.
        if (budget < readBuffer + 2 * bytesOf1000)
            continue;

        EXPECT_EQ (cache.getSpareBytes(), spareWhilePlayed + 2 * bytesOf1000);

        // Read again into the same memory: nothing new is taken.
        first = cache.find (*a, cacheRate);
        second = cache.find (*b, cacheRate);
        // Both sounds took their memory from the spare, which leaves just the read buffer there.
        EXPECT_EQ (cache.getSpareBytes(), readBuffer);
        // The addresses must match in order too: each sound is back in the place it had before.
        EXPECT_EQ (std::vector<const float*> ({ first->channels[0], second->channels[0] }), before);
        EXPECT_EQ (first->channels[1][999], 0.1f);
        EXPECT_EQ (second->channels[1][999], 0.2f);
    }
}

TEST (ResampledSampleCache, ALengthItsFileCannotHoldIsReadAsFarAsTheBytesGo)
{
    // Headers claiming 2 and 4 GB of samples behind 1000 frames: whatever
    // the record says, the file is read through a buffer for its 1000 frames.
    for (const auto claimedBytes : { 0x7ffffff8u, 0xfffffff8u })
    {
        SCOPED_TRACE (claimedBytes);
        const auto file = testsound::scratchFile ("lying.wav");
        ASSERT_TRUE (testsound::writeWav (file, cacheRate, 2, 1000, [] (int, int64_t) { return 0.5f; }));
        // The file is written correctly first, then only the length stated in its header is
        // changed; the samples behind it remain 1000 frames.
        ASSERT_TRUE (testsound::patchWavDataLength (file, claimedBytes));

        const auto sample = testsound::sampleForFile (file, SampleType::event);
        // A frame is two floats, 8 bytes, so the smaller claim comes to 268435455 frames.
        ASSERT_EQ (sample->lengthInSamples, claimedBytes / 8) << "the header's claim, as a reader states it";

        // Its 1000 frames, and at most the header's bytes taken as frames.
        ResampledSampleCache cache;
        const auto data = cache.find (*sample, cacheRate);
        ASSERT_NE (data, nullptr);
        EXPECT_GE (data->length, 1000);
        // The 16 extra frames allow for 128 bytes of header.
        EXPECT_LE (data->length, 1016);
        EXPECT_EQ (data->channels[0][999], 0.5f);
        // For exactly 1000 frames this is 8000 bytes. A buffer sized by the claimed length would
        // be far larger.
        EXPECT_EQ (cache.getSpareBytes(), 2 * static_cast<size_t> (data->length) * sizeof (float)) << "the read buffer went back to the memory";
    }
}
