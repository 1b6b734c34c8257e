// The audio kernel: its songs, playing flags, live and offline mixes, the
// device's format and the exports, on small WAV files written for each test.

#include "model/audio/AudioKernel.h"
#include "model/catalogue/Package.h"
#include "model/project/ProjectData.h"
#include "services/assets/AssetManager.h"
#include "services/media/AudioExtraction.h"
#include "platform/audio/AudioFormats.h"

#include "support/FileSizeLimit.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using testsound::Reports;

namespace
{
using testsound::beat;
using testsound::testRate;

/** A kernel at 8000 Hz whose music is a 0.5 DC event over 8 beats (track 0
    normalised to 1, its last two beats faded), with the project, package and
    asset manager it is made from. */
class AudioKernelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The format is set before any song is made, because a song is rendered at the rate the
        // kernel has at that moment. At 120 beats per minute and 8000 Hz, one beat lasts half a
        // second or 4000 samples, the unit in which the tests below count.
        kernel.delegate = &delegate;
        kernel.setFormat (2, testRate);
        package.tempo = 120;
        assets.selectedPackage = &package;
    }

    Sample* addDc (const juce::String& name, int64_t frames, float value, double rate = testRate)
    {
        const auto file = testsound::scratchFile (name);
        // A fatal assertion cannot be used in a function that returns a value, so a failed write
        // is only recorded here and the test goes on.
        EXPECT_TRUE (testsound::writeWav (file, rate, 2, frames, [value] (int, int64_t) { return value; }));
        // The fixture owns the sample, and score events merely point to it. The vector holds
        // unique pointers, so earlier samples stay where they are when it grows.
        samples.push_back (testsound::sampleForFile (file, SampleType::event));
        return samples.back().get();
    }

    // Replaces the project's score with a single event of 8 beats, which is 4 seconds at the
    // fixture's tempo. The song may be made shorter or longer than that, or without any length at
    // 0 seconds. The history event is the number the delegate should be told along with track 0.
    void makeMusic (double seconds = 4.0, int historyEvent = 2)
    {
        ScoreEvent event;
        event.length = scoreTimeFromBeats (8);
        event.sample = addDc ("dc.wav", 8 * beat, 0.5f);
        project.score.events = { event };
        kernel.generateSong (&assets, seconds, project, historyEvent);
    }

    /** Writes the video's own sound where the kernel looks for it. */
    void writeSourceWav (float value, double seconds = 4.0, double rate = testRate)
    {
        // A fatal failure only leaves this helper, not the test that called it.
        ASSERT_TRUE (testsound::writeWav (sourceAudioFile(), rate, 2, static_cast<int64_t> (seconds * rate),
                                          [value] (int, int64_t) { return value; }, 32));
    }

    /** One live block of n samples from the start of a fresh buffer. */
    std::vector<float> liveBlock (int n, int channels = 2)
    {
        // Returns a copy of the left channel only. The whole block stays in the output member,
        // where a test can look at the other channels until the next call.
        output.setSize (channels, n);
        output.clear();
        kernel.renderBlock (output.getArrayOfWritePointers(), channels, n, 0, false);
        return { output.getReadPointer (0), output.getReadPointer (0) + n };
    }

    const float* music (size_t track, uint64_t channel = 0) const
    {
        // Points straight into the current song, so it has to be fetched again after a call that
        // makes or resizes one.
        return kernel.getMusicSong()->getTrack (track).getChannel (channel);
    }

    AudioKernel kernel;
    testsound::RecordingKernelDelegate delegate;
    AssetManager assets;
    Package package;
    ProjectData project;
    std::vector<std::unique_ptr<Sample>> samples;
    juce::AudioBuffer<float> output;
};
} // namespace

TEST_F (AudioKernelTest, GenerateSongRendersLoadsTheSoundAndFollowsTheProjectVolumes)
{
    makeMusic (4.0, 2);
    // Each report is a pair of track index and history event. Track 1 is reported, with 0 as its
    // event, only when a source sound was really loaded.
    EXPECT_EQ (delegate.reports, (Reports { { 0, 2 } }));   // no sound file yet
    EXPECT_EQ (kernel.getMusicLength(), 8u * beat);
    EXPECT_EQ (music (0)[100], 1.0f);
    // The tracks hold the addresses of the project's volumes rather than copies, so the project
    // has to stay in place while its song is in use.
    EXPECT_EQ (kernel.getMusicSong()->getTrack (0).getGainOffset(), &project.scoreTrackSettings.gain);
    EXPECT_EQ (kernel.getMusicSong()->getTrack (1).getGainOffset(), &project.sourceTrackSettings.gain);

    writeSourceWav (0.25f);
    delegate.reports.clear();
    makeMusic (4.0, 3);
    EXPECT_EQ (delegate.reports, (Reports { { 0, 3 }, { 1, 0 } }));
    // The source sound keeps its level of 0.25, unlike the music, whose 0.5 was raised to 1.
    EXPECT_EQ (music (1, 1)[100], 0.25f);

    const float* const* channels = nullptr;
    uint64_t length = 0;
    kernel.getTrackBuffer (1, &channels, &length);
    EXPECT_EQ (channels[1], music (1, 1));
    EXPECT_EQ (length, 8u * beat);
    // A song has two tracks, 0 and 1, and a request beyond them throws instead of leaving the
    // outputs untouched.
    EXPECT_THROW (kernel.getTrackBuffer (2, &channels, &length), std::out_of_range);

    // A failed edit leaves the songs free for the audio thread.
    EXPECT_THROW (kernel.reshufflePart (&assets, project.sections.getSections(), 9, 5), std::out_of_range);
    kernel.setMusicPlaying (true);
    EXPECT_NE (liveBlock (16)[0], 0.0f);
}

TEST_F (AudioKernelTest, LoadSourceAudioReadsTheTemporarySourceFileOnly)
{
    kernel.loadSourceAudio();   // no music song: nothing
    makeMusic();
    delegate.reports.clear();

    kernel.loadSourceAudio();
    EXPECT_TRUE (delegate.reports.empty());
    // With no file to read, track 1 stays silent and the delegate hears nothing.
    EXPECT_EQ (music (1)[100], 0.0f);

    writeSourceWav (0.25f, 1.0);
    kernel.loadSourceAudio();
    EXPECT_EQ (delegate.reports, (Reports { { 1, 0 } }));
    EXPECT_EQ (music (1)[100], 0.25f);
    EXPECT_EQ (music (1)[7 * beat], 0.25f);   // a short source holds its last sample

    delegate.reports.clear();
    // Halving the length to 2 seconds leaves 4 beats, or 16000 samples. The source sound is loaded
    // again at once and reported, while track 0 stays silent until some later call renders it,
    // such as updateParts.
    kernel.setDuration (2.0);
    EXPECT_EQ (kernel.getMusicLength(), 4u * beat);
    EXPECT_EQ (music (0)[100], 0.0f);   // the music waits for its render
    EXPECT_EQ (music (1)[100], 0.25f);
    EXPECT_EQ (delegate.reports, (Reports { { 1, 0 } }));
}

TEST_F (AudioKernelTest, LiveMixAddsTheTracksAtTheirGainsAndVolumes)
{
    // The cases sit on both sides of the silence limit. A music volume of -57 dB gives -60 dB
    // together with the fixed -3 dB and is silent, while -56.9 dB gives -59.9 dB and is still
    // heard. The source has no fixed part, so its own volume is compared directly.
    struct Case
    {
        float musicVolume, sourceVolume;
    };

    // Track 0 plays at -3 dB plus the music volume, track 1 at the source
    // volume; -60 dB or less in all is silence.
    const Case cases[] = { { 0.0f, -60.0f }, { -57.0f, -60.0f }, { -56.9f, 0.0f }, { 0.0f, -59.9f }, { -10.0f, -6.0f } };

    writeSourceWav (0.25f);
    makeMusic();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.musicVolume << " / " << c.sourceVolume);
        project.scoreTrackSettings.gain = c.musicVolume;
        project.sourceTrackSettings.gain = c.sourceVolume;
        kernel.gainsChanged();
        kernel.setPlayPosition (0.0f);
        kernel.setMusicPlaying (true);

        const auto block = liveBlock (256);
        // Written in the order in which the tracks are added, starting from zero, because the
        // comparison below is exact and another order could round differently. The levels are 1
        // for the music and 0.25 for the source. At -10 and -6 dB this comes to about 0.224 +
        // 0.125 = 0.349.
        const auto expected = (0.0f + playbackGainForDecibels (-3.0f + c.musicVolume) * 1.0f)
                              + playbackGainForDecibels (c.sourceVolume) * 0.25f;
        EXPECT_EQ (block[10], expected);
        EXPECT_EQ (kernel.getMusicSong()->getPlayhead(), 256);
    }

    // A volume written without telling the kernel is heard once it is told.
    project.scoreTrackSettings.gain = -60.0f;
    project.sourceTrackSettings.gain = -60.0f;
    EXPECT_NE (liveBlock (16)[0], 0.0f);
    kernel.gainsChanged();
    EXPECT_EQ (liveBlock (16)[0], 0.0f);
}

TEST_F (AudioKernelTest, MusicStopsAfterTheBlockThatPassesItsEnd)
{
    // Playback ends only when the playhead moves beyond the length, not when it reaches it. With
    // 125 samples left, a block of 512 passes the end and stops. With 500 left, a block of 500
    // lands exactly on the end and the flag stays set until the following block, which is silent.
    struct Case
    {
        int samplesLeft, blockSize;
        bool playingAfterFirstBlock;
    };

    // Play positions that a float number of seconds gives exactly.
    const Case cases[] = { { 125, 512, false }, { 500, 500, true }, { 625, 512, true } };
    makeMusic();
    const auto length = static_cast<int> (kernel.getMusicLength());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.samplesLeft);
        kernel.setMusicPlaying (true);
        kernel.setPlayPosition (static_cast<float> ((length - c.samplesLeft) / testRate));
        // The exact comparisons below need the playhead on the intended sample, so a rounded
        // position ends the test here.
        ASSERT_EQ (kernel.getMusicSong()->getPlayhead(), length - c.samplesLeft);

        const auto block = liveBlock (c.blockSize);
        const auto played = std::min (c.samplesLeft, c.blockSize);

        for (int i = 0; i < c.blockSize; ++i)
            ASSERT_EQ (block[static_cast<size_t> (i)], i < played ? music (0)[length - c.samplesLeft + i] * decibelsToGain (-3.0f) : 0.0f) << i;

        EXPECT_EQ (kernel.isMusicPlaying(), c.playingAfterFirstBlock);
        // The playhead moves on by the whole block even when the song ends inside it, so progress
        // may exceed 1, but by no more than one block.
        EXPECT_LE (kernel.getPlayProgress(), 1.0f + static_cast<float> (c.blockSize) / static_cast<float> (length));

        if (kernel.isMusicPlaying())
        {
            liveBlock (c.blockSize);
            liveBlock (c.blockSize);
            EXPECT_FALSE (kernel.isMusicPlaying());
        }
    }

    // Without a flag the block is left as it was handed over.
    output.setSize (2, 64);
    output.clear();
    output.setSample (0, 3, 0.75f);
    kernel.renderBlock (output.getArrayOfWritePointers(), 2, 64, 0, false);
    EXPECT_EQ (output.getSample (0, 3), 0.75f);
}

TEST_F (AudioKernelTest, FlagsAndProgress)
{
    EXPECT_EQ (kernel.getPlayProgress(), 0.0f);
    kernel.setPlayPosition (1.0f);   // no song: nothing

    makeMusic();
    kernel.setPreviewPlaying (true);
    EXPECT_TRUE (kernel.isPreviewPlaying());

    // Starting the music switches the preview off, and the music has priority while it plays, so
    // the two flags are not set together here.
    kernel.setMusicPlaying (true);
    EXPECT_TRUE (kernel.isMusicPlaying());
    EXPECT_FALSE (kernel.isPreviewPlaying());

    kernel.setPreviewPlaying (true);   // refused while the music plays
    EXPECT_FALSE (kernel.isPreviewPlaying());

    kernel.setPlayPosition (1.0f);
    // One second into a song of four.
    EXPECT_FLOAT_EQ (kernel.getPlayProgress(), 0.25f);

    kernel.setMusicPlaying (false);
    EXPECT_FALSE (kernel.isMusicPlaying());
}

TEST_F (AudioKernelTest, PreviewReplacesTheMusicLiveButNeverTheExport)
{
    writeSourceWav (0.25f);
    makeMusic();

    const auto previewFile = testsound::scratchFile ("preview.wav");
    // Opposite signs on left and right would reveal swapped or merged channels.
    ASSERT_TRUE (testsound::writeWav (previewFile, testRate, 2, beat, [] (int ch, int64_t) { return ch == 0 ? 0.5f : -0.5f; }));
    const auto previewSample = testsound::sampleForFile (previewFile, SampleType::unknown);
    kernel.loadPreview (*previewSample);
    ASSERT_EQ (kernel.getPreviewSong()->getLength(), static_cast<uint64_t> (beat));

    kernel.setPreviewPlaying (true);
    EXPECT_EQ (liveBlock (128)[5], 0.5f);   // track 1 of the preview at 0 dB
    EXPECT_EQ (output.getSample (1, 5), -0.5f);
    // Progress follows the preview while that is what plays, although a music song exists as well.
    EXPECT_GT (kernel.getPlayProgress(), 0.0f);

    // The export mixes the music alone, whatever plays meanwhile.
    juce::AudioBuffer<float> exported (2, 64);
    kernel.renderBlock (exported.getArrayOfWritePointers(), 2, 64, 0, true);
    EXPECT_EQ (exported.getSample (0, 5), music (0)[5] * decibelsToGain (-3.0f));
    EXPECT_TRUE (kernel.isPreviewPlaying());

    while (kernel.isPreviewPlaying())
        liveBlock (1000);

    // After the first 128 samples, three blocks of 1000 reach 3128, still within the 4000 of the
    // preview. The fourth reaches 4128 and ends it.
    EXPECT_EQ (kernel.getPreviewSong()->getPlayhead(), 128 + 4 * 1000);   // the first block past 4000
}

// Covers three ways to fail: a file that is not a sound, a sound file with its sample rate set to
// 0, and a path where no file exists. Each must leave an empty preview, which can still be started
// and then ends by itself, so the playing flag does not remain set.
TEST_F (AudioKernelTest, PreviewsThatCannotBeReadEndAfterOneSilentBlock)
{
    const auto garbage = testsound::scratchFile ("preview.wav");
    garbage.replaceWithText ("not a sound file");

    Sample missing ("missing.wav");
    missing.localPath = "/nonexistent/preview.wav";

    const auto rateless = testsound::scratchFile ("rateless.wav");
    ASSERT_TRUE (testsound::writeWav (rateless, testRate, 2, 100, [] (int, int64_t) { return 0.5f; }));
    ASSERT_TRUE (testsound::patchWavFormat (rateless, 2, 0));

    const auto unreadable = testsound::sampleForFile (garbage, SampleType::unknown);
    const auto withoutRate = testsound::sampleForFile (rateless, SampleType::unknown);

    for (const auto* sample : { unreadable.get(), withoutRate.get(), &missing })
    {
        SCOPED_TRACE (sample->localPath);
        kernel.loadPreview (*sample);
        EXPECT_EQ (kernel.getPreviewSong()->getLength(), 0u);
        kernel.setPreviewPlaying (true);
        EXPECT_EQ (liveBlock (64)[0], 0.0f);
        EXPECT_FALSE (kernel.isPreviewPlaying());
    }
}

TEST_F (AudioKernelTest, APreviewWhoseHeaderClaimsGigabytesIsAsLongAsItsBytes)
{
    // 1000 frames of 0.5 behind headers claiming 2 and 4 GB of samples.
    for (const auto claimedBytes : { 0x7ffffff8u, 0xfffffff8u })
    {
        SCOPED_TRACE (claimedBytes);
        const auto file = testsound::scratchFile ("lying preview.wav");
        ASSERT_TRUE (testsound::writeWav (file, testRate, 2, 1000, [] (int, int64_t) { return 0.5f; }));
        ASSERT_TRUE (testsound::patchWavDataLength (file, claimedBytes));
        const auto sample = testsound::sampleForFile (file, SampleType::unknown);
        // Confirms that the false length really reached the sample. Even at 8 bytes for each
        // stereo frame, 0x7ffffff8 bytes would be over 268 million frames, so a preview sized by
        // this number would need gigabytes of memory.
        ASSERT_GT (sample->lengthInSamples, 100000000);

        // Its 1000 frames, and at most the header's bytes taken as frames.
        kernel.loadPreview (*sample);
        EXPECT_GE (kernel.getPreviewSong()->getLength(), 1000u);
        EXPECT_LE (kernel.getPreviewSong()->getLength(), 1016u);
        kernel.setPreviewPlaying (true);
        EXPECT_EQ (liveBlock (64)[63], 0.5f);
    }
}

TEST_F (AudioKernelTest, OfflineRenderIsTheMusicTrackAtItsOwnGain)
{
    writeSourceWav (0.25f);
    // At 4.2 seconds the length is about 33600 samples, which is no multiple of 4096. Eight blocks
    // cover 32768 of them, and the last one is shorter, so the uneven end is tested too.
    makeMusic (4.2);
    // Neither this volume nor the source's may affect the export. The music is expected at its
    // fixed -3 dB, a factor of about 0.708, with no trace of the source sound.
    project.scoreTrackSettings.gain = -20.0f;
    project.sourceTrackSettings.gain = 0.0f;
    kernel.gainsChanged();
    kernel.setMusicPlaying (true);
    kernel.setPlayPosition (1.0f);

    const auto length = static_cast<int> (kernel.getMusicLength());
    juce::AudioBuffer<float> blocks (2, length);

    for (int start = 0; start < length; start += 4096)
        kernel.renderBlock (blocks.getArrayOfWritePointers(), 2, std::min (4096, length - start), start, true);

    juce::AudioBuffer<float> whole;
    EXPECT_EQ (kernel.renderMusic (whole), testRate);
    ASSERT_EQ (whole.getNumSamples(), length);

    const auto gain = decibelsToGain (-3.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            if (blocks.getSample (ch, i) != music (0, static_cast<uint64_t> (ch))[i] * gain || whole.getSample (ch, i) != blocks.getSample (ch, i))
                FAIL() << "channel " << ch << " at " << i;

    EXPECT_NEAR (whole.getMagnitude (0, length), 0.708f, 0.001f);
    // Still at the one second set above: exporting neither moves the live playhead nor stops the
    // music.
    EXPECT_EQ (kernel.getMusicSong()->getPlayhead(), static_cast<int> (testRate));
    EXPECT_TRUE (kernel.isMusicPlaying());
}

TEST_F (AudioKernelTest, WavExportHoldsTheMusicAtTheSongsOwnRate)
{
    const auto file = testsound::scratchFile ("music.wav");
    EXPECT_FALSE (kernel.writeMusicWav (file));   // no song

    makeMusic (0.0);
    EXPECT_FALSE (kernel.writeMusicWav (file));   // no length

    makeMusic (3.0);
    // Half a megabyte of old text, much longer than the export itself. Three seconds at 8000 Hz
    // with 2 channels of 3 bytes make 144000 bytes plus the header, so a file that was overwritten
    // without being cut short would fail the size check.
    file.replaceWithText (juce::String::repeatedString ("stale", 100000));

    // The device changes its rate from another thread: until the music is
    // rendered again on the message thread it is exported at its own rate.
    std::thread ([this] { kernel.setFormat (2, 2 * testRate); }).join();
    ASSERT_TRUE (kernel.writeMusicWav (file));
    EXPECT_LT (file.getSize(), 150000);   // the old content is gone

    // The first pass reads the file written before the message loop ran, still at the old rate.
    // That pass then lets the loop render the music again and exports it once more, which gives
    // the second pass its file at the doubled rate: 48000 frames instead of 24000 for the same 3
    // seconds.
    for (const auto rate : { testRate, 2 * testRate })
    {
        SCOPED_TRACE (rate);
        std::unique_ptr<juce::AudioFormatReader> reader (getAudioFormatManager().createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, rate);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, static_cast<int64_t> (3.0 * rate));

        juce::AudioBuffer<float> read (2, 100);
        reader->read (&read, 0, 100, 0, true, true);
        // The tolerance leaves room for rounding to 24 bits, where one step is about 0.00000012.
        EXPECT_NEAR (read.getSample (1, 50), decibelsToGain (-3.0f), 1.0e-6f);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        ASSERT_TRUE (kernel.writeMusicWav (file));
    }
}

TEST_F (AudioKernelTest, AWavExportThatFailsLeavesTheEarlierFileAsItWas)
{
    makeMusic (3.0);
    const auto complete = testsound::scratchFile ("complete.wav");
    ASSERT_TRUE (kernel.writeMusicWav (complete));
    // A complete export tells how many bytes the file needs, so the limits can be placed relative
    // to it. At one byte less than the full size, only the very end of the file is missing, and
    // the export must still report failure.
    const auto fullSize = static_cast<rlim_t> (complete.getSize());

    const auto file = testsound::scratchFile ("export.wav");
    const auto folder = file.getParentDirectory();

    // The disk fills up in the header, in the middle and in the very last
    // write of the file.
    for (const auto limit : { rlim_t { 20 }, fullSize / 2, fullSize - 1 })
    {
        SCOPED_TRACE (static_cast<int64_t> (limit));
        ASSERT_TRUE (file.replaceWithText ("the earlier export"));
        // Counted after the earlier export is in place, so an additional file afterwards can only
        // come from the failed attempt.
        const auto before = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size();

        {
            const ScopedFileSizeLimit diskFull (limit);
            EXPECT_FALSE (kernel.writeMusicWav (file));
        }

        EXPECT_EQ (file.loadFileAsString(), "the earlier export");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), before)
            << "a temporary was left behind";
    }

    // Once the limit is lifted the same export succeeds in full, so the failures left nothing
    // behind in the kernel.
    ASSERT_TRUE (kernel.writeMusicWav (file));
    EXPECT_EQ (file.getSize(), complete.getSize());
}

TEST_F (AudioKernelTest, ADeviceRateChangeRendersTheSongsAgainAtTheNewRate)
{
    writeSourceWav (0.25f);
    makeMusic();
    ScoreEvent previewEvent;
    previewEvent.length = scoreTimeFromBeats (4);
    previewEvent.sample = samples.front().get();
    Score previewScore;
    previewScore.events = { previewEvent };
    kernel.generatePreview (package, 2.0, {}, &previewScore);
    kernel.setPlayPosition (1.5f);
    kernel.setMusicPlaying (true);
    delegate.reports.clear();

    // From the device's thread: the music is not played at the wrong speed
    // meanwhile, it is silent until it is rendered again.
    std::thread ([this] { kernel.setFormat (2, 2 * testRate); }).join();
    // The playing flag is set, so this silence comes from the mismatch between the song's rate and
    // the device's. The song itself still has its old rate, because the new rendering waits for
    // the message loop.
    EXPECT_EQ (liveBlock (64)[0], 0.0f);
    EXPECT_EQ (kernel.getMusicSong()->getSampleRate(), testRate);

    // The rendering happens on this thread, inside the message loop. Without running it the songs
    // would stay at the old rate and the checks below would fail.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (delegate.reports, (Reports { { 0, 0 }, { 1, 0 }, { 0, 0 } }));
    EXPECT_EQ (kernel.getMusicSong()->getSampleRate(), 2 * testRate);
    EXPECT_EQ (kernel.getMusicLength(), 16u * beat);
    // The position is kept in time, not in samples: 1.5 seconds move from sample 12000 to sample
    // 24000.
    EXPECT_EQ (kernel.getMusicSong()->getPlayhead(), static_cast<int> (1.5 * 2 * testRate));
    EXPECT_EQ (kernel.getPreviewSong()->getLength(), 8u * beat);
    EXPECT_EQ (music (0)[100], 1.0f);
    EXPECT_EQ (music (1)[16 * beat - 1], 0.25f);

    const auto block = liveBlock (64);
    // The source track holds 0.25 here but adds nothing, because the project's initial source
    // volume leaves it silent.
    EXPECT_EQ (block[0], (0.0f + decibelsToGain (-3.0f)) + 0.0f);

    // Songs made from now on take the new rate.
    makeMusic();
    EXPECT_EQ (kernel.getMusicSong()->getSampleRate(), 2 * testRate);
}

TEST_F (AudioKernelTest, DeviceBlocksOfAnySizeAndChannelCount)
{
    makeMusic();
    const auto playFrom = [this] (int position)
    {
        // Both calls are needed before each run, since rendering moves the playhead and may end
        // playback. Positions such as 20000 samples, or 2.5 seconds, are exact as a float.
        kernel.setMusicPlaying (true);
        kernel.setPlayPosition (static_cast<float> (position / testRate));
    };

    // One block of 10000 samples equals the same samples in small blocks.
    playFrom (20000);
    // Four channels for a song of two: the first pair must match the small blocks, and the rest
    // must stay as cleared.
    juce::AudioBuffer<float> big (4, 10000);
    big.clear();
    kernel.renderBlock (big.getArrayOfWritePointers(), 4, 10000, 0, false);

    playFrom (20000);
    juce::AudioBuffer<float> small (2, 10000);

    for (int start = 0; start < 10000; start += 1000)
        kernel.renderBlock (small.getArrayOfWritePointers(), 2, 1000, start, false);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ (big.getSample (ch, i), small.getSample (ch, i)) << ch << ", " << i;

    // Sample 9000 of the block is song position 29000, inside the fade over the last two beats, so
    // it is quieter but not yet zero.
    EXPECT_NE (big.getSample (0, 9000), 0.0f);
    EXPECT_EQ (big.getMagnitude (2, 0, 10000), 0.0f);   // channels the song does not have
    EXPECT_EQ (big.getMagnitude (3, 0, 10000), 0.0f);
    EXPECT_TRUE (kernel.isMusicPlaying());   // 30000 of 32000 samples played
}

TEST_F (AudioKernelTest, SongWithoutLengthOrPackageIsHandledEverywhere)
{
    makeMusic (0.0, 4);
    EXPECT_EQ (delegate.reports, (Reports { { 0, 4 } }));
    EXPECT_EQ (kernel.getMusicLength(), 0u);

    kernel.updateParts (&assets, project.sections.getSections(), true, 6);
    kernel.reshufflePart (&assets, project.sections.getSections(), 0, 5);
    kernel.setDuration (0.0);
    // Edits report their track even when the song has no length, but setting the length to 0 again
    // adds no report.
    EXPECT_EQ (delegate.reports, (Reports { { 0, 4 }, { 0, 6 }, { 0, 5 } }));

    kernel.setMusicPlaying (true);
    // A song without length can still be started. It delivers one silent block and then stops, and
    // its progress is 0 rather than a division by zero.
    EXPECT_EQ (liveBlock (64)[0], 0.0f);
    EXPECT_FALSE (kernel.isMusicPlaying());
    EXPECT_EQ (kernel.getPlayProgress(), 0.0f);

    // Without a selected package the song is empty and edits do nothing.
    assets.selectedPackage = nullptr;
    delegate.reports.clear();
    // Making a song without a package still reports track 0, so the delegate learns that the music
    // is gone. The two edits after it find no package, or no asset manager at all, and report
    // nothing.
    kernel.generateSong (&assets, 4.0, project, 1);
    kernel.updateParts (&assets, project.sections.getSections(), true, 6);
    kernel.reshufflePart (nullptr, project.sections.getSections(), 0, 5);
    EXPECT_EQ (delegate.reports, (Reports { { 0, 1 } }));
    EXPECT_EQ (kernel.getMusicLength(), 0u);
}

TEST_F (AudioKernelTest, TheDelegateMayCallTheKernelWhileBeingTold)
{
    // Calls back into the kernel from inside a report. If the kernel held a lock that cannot be
    // taken twice while reporting, this test could hang. Only track 0 triggers the reload, which
    // itself reports track 1, so the calls do not repeat without end.
    struct Reentrant final : public AudioKernelDelegate
    {
        void trackChanged (int trackIndex, int) override
        {
            lengths.push_back (kernel->getMusicLength());

            if (trackIndex == 0)
                kernel->loadSourceAudio();
        }

        AudioKernel* kernel = nullptr;
        std::vector<uint64_t> lengths;
    } reentrant;

    reentrant.kernel = &kernel;
    kernel.delegate = &reentrant;
    writeSourceWav (0.25f);
    makeMusic();

    // Three reports are expected: track 0, then track 1 from the reload nested inside it, then
    // track 1 from making the song. The new length is already visible in all of them.
    EXPECT_EQ (reentrant.lengths, (std::vector<uint64_t> { 8u * beat, 8u * beat, 8u * beat }));
}

TEST_F (AudioKernelTest, ANewSongReusesTheMemoryOfTheSongItReplacesAndHoldsNothingOfIt)
{
    writeSourceWav (0.25f, 6.0);
    makeMusic (6.0);
    const auto* memory = music (0);

    // The capacity is what the tracks should hold after each song. At 3 seconds only 6 beats are
    // needed, but the 12 from before are kept; 7 seconds need 14 and force a larger buffer, which
    // the 2 second song then keeps.
    struct Case
    {
        double seconds;
        uint64_t capacity;
    };

    // Every new song sounds exactly as a fresh kernel's, whatever the song
    // before it held; the video's sound is loaded again.
    const Case cases[] = { { 3.0, 12 * beat }, { 6.0, 12 * beat }, { 7.0, 14 * beat }, { 2.0, 14 * beat } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        const auto capacity = kernel.getMusicSong()->getTrack (0).getCapacity();
        memory = music (0);
        kernel.generateSong (&assets, c.seconds, project, 2);
        EXPECT_EQ (kernel.getMusicSong()->getTrack (0).getCapacity(), c.capacity);

        if (c.capacity == capacity)
        {
            EXPECT_EQ (music (0), memory);
        }

        // A kernel that never held another song gives the reference. Comparing every byte of both
        // tracks and channels finds any remains of the longer song that used the memory before.
        AudioKernel fresh;
        fresh.setFormat (2, testRate);
        fresh.generateSong (&assets, c.seconds, project, 2);
        ASSERT_EQ (fresh.getMusicLength(), kernel.getMusicLength());

        for (size_t track = 0; track < 2; ++track)
            for (uint64_t ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (music (track, ch), fresh.getMusicSong()->getTrack (track).getChannel (ch),
                                        kernel.getMusicLength() * sizeof (float)), 0)
                    << "track " << track << ", channel " << ch;
    }

    // Without the video's sound, track 1 of a song that took over the memory
    // of one that had it is silent.
    ASSERT_TRUE (sourceAudioFile().deleteFile());
    kernel.generateSong (&assets, 3.0, project, 2);
    // An empty default range runs from 0 to 0, so equality means that no sample differs from zero.
    const auto range = juce::FloatVectorOperations::findMinAndMax (music (1, 1), static_cast<int> (kernel.getMusicLength()));
    EXPECT_EQ (range, juce::Range<float>());
}

TEST_F (AudioKernelTest, APreviewHoldsNothingOfThePreviewBeforeIt)
{
    const auto previewFile = testsound::scratchFile ("preview.wav");
    ASSERT_TRUE (testsound::writeWav (previewFile, testRate, 2, 8 * beat, [] (int, int64_t) { return 0.5f; }));
    const auto previewSample = testsound::sampleForFile (previewFile, SampleType::unknown);
    kernel.loadPreview (*previewSample);
    // Makes sure that track 1 held sound beforehand, or the silence checked below would prove
    // nothing.
    ASSERT_EQ (kernel.getPreviewSong()->getTrack (1).getChannel (0)[100], 0.5f);

    ScoreEvent event;
    event.length = scoreTimeFromBeats (2);
    event.sample = addDc ("dc.wav", 2 * beat, 0.5f);
    Score previewScore;
    previewScore.events = { event };
    kernel.generatePreview (package, 4.0, {}, &previewScore);

    const auto& preview = *kernel.getPreviewSong();
    ASSERT_EQ (preview.getLength(), 8u * beat);
    EXPECT_EQ (preview.getTrack (0).getChannel (0)[100], 1.0f);
    // The event ends at beat 2, so beat 3 must be silent in a preview of 8 beats.
    EXPECT_EQ (preview.getTrack (0).getChannel (0)[3 * beat], 0.0f);

    for (uint64_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (preview.getTrack (1).getChannel (ch), 8 * beat), juce::Range<float>());

    kernel.loadPreview (Sample ("missing.wav"));
    EXPECT_EQ (kernel.getPreviewSong()->getLength(), 0u);
    // A preview that cannot be loaded also gives up its buffer, not just its length.
    EXPECT_EQ (kernel.getPreviewSong()->getTrack (1).getCapacity(), 0u);
}

TEST_F (AudioKernelTest, SongsShareTheirSamplesUntilTheCatalogueChanges)
{
    // This first rendering reads the file, so its samples are held before the file is changed.
    makeMusic();
    ASSERT_EQ (music (0)[5 * beat], 1.0f);

    // The file changes without a sign the cache could see: songs that do not
    // read it again still play what it held.
    ASSERT_TRUE (testsound::silenceKeepingIdentity (juce::File (samples.back()->localPath)));
    kernel.generateSong (&assets, 4.0, project, 2);
    EXPECT_EQ (music (0)[5 * beat], 1.0f);

    Score previewScore;
    previewScore.events = project.score.events;
    kernel.generatePreview (package, 4.0, {}, &previewScore);
    EXPECT_EQ (kernel.getPreviewSong()->getTrack (0).getChannel (0)[5 * beat], 1.0f);

    // Tells the kernel to let go of the samples it holds, so the next song reads the file again.
    // Beat 5 then turns silent, while sample 100 still sounds because the altered file keeps its
    // beginning.
    kernel.catalogueChanged();
    kernel.generateSong (&assets, 4.0, project, 2);
    EXPECT_EQ (music (0)[100], 1.0f);
    EXPECT_EQ (music (0)[5 * beat], 0.0f);
}
