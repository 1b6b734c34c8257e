// The kernel's thread safety: the live mix runs on an "audio" thread and an
// export renders on a third, while the test's (message) thread generates,
// edits, resizes and replaces songs on the generated test catalogue, and the
// device changes its rate. Meant for the ThreadSanitizer and AddressSanitizer
// builds, where a race or a freed buffer fails the run; in the plain build it
// checks that every mixed sample stays finite and in range.

#include "model/audio/AudioKernel.h"
#include "model/catalogue/Package.h"
#include "model/project/ProjectData.h"
#include "services/assets/AssetManager.h"
#include "services/media/AudioExtraction.h"

#include "support/CatalogueAssets.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
/** Counts samples that are not finite or louder than two full-scale tracks. */
int countBadSamples (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    int bad = 0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < numSamples; ++i)
            if (const auto x = buffer.getSample (ch, i); ! std::isfinite (x) || std::abs (x) > 2.0f)
                ++bad;

    return bad;
}

void spreadSections (ProjectData& project)
{
    const int beats[] = { 0, 2, 4, 8, 10 };

    for (size_t i = 0; i < project.sections.size(); ++i)
        project.sections.at (i)->scoreTime = scoreTimeFromBeats (beats[i % 5]);
}
} // namespace

TEST (AudioKernelStress, LiveAndExportMixesRunWhileSongsAreRebuiltResizedAndReplaced)
{
    CatalogueAssets catalogue;
    auto& packages = catalogue.catalogue.packages();
    ASSERT_FALSE (packages.empty());
    auto& assets = catalogue.assets;

    ASSERT_TRUE (testsound::writeWav (sourceAudioFile(), 44100.0, 2, 8 * 44100,
                                      [] (int, int64_t i) { return 0.5f * static_cast<float> (std::sin (0.01 * static_cast<double> (i))); }, 16));

    ProjectData project;
    spreadSections (project);
    project.sourceTrackSettings.gain = 0.0f;

    AudioKernel kernel;
    kernel.generateSong (&assets, 6.0, project, 1);
    kernel.setMusicPlaying (true);

    std::atomic<bool> stop { false };
    std::atomic<int> badSamples { 0 }, audioBlocks { 0 }, exports { 0 };
    std::atomic<double> newDeviceRate { 0.0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 6000);
        const int sizes[] = { 64, 512, 4096, 5000, 1 };

        for (int i = 0; ! stop.load(); ++i)
        {
            const auto size = sizes[i % 5];
            block.clear();
            kernel.renderBlock (block.getArrayOfWritePointers(), 2, size, 0, false);
            badSamples += countBadSamples (block, size);
            ++audioBlocks;

            // A device that restarts at another rate when the test asks.
            if (const auto rate = newDeviceRate.exchange (0.0); rate > 0.0)
                kernel.setFormat (2, rate);
        }
    });

    std::thread exporter ([&]
    {
        while (! stop.load())
        {
            juce::AudioBuffer<float> music;

            if (kernel.renderMusic (music) > 0.0)
                badSamples += countBadSamples (music, music.getNumSamples());

            // Each offline block lands at its own start, as in the export's buffer.
            juce::AudioBuffer<float> blocks (2, 2 * 4096);
            kernel.renderBlock (blocks.getArrayOfWritePointers(), 2, 4096, 4096, true);
            ++exports;
        }
    });

    Score previewScore;
    std::vector<Section> previewSections { Section (Climax) };

    for (int i = 0; i < 24; ++i)
    {
        auto& package = packages[static_cast<size_t> (i) % packages.size()];
        const auto sections = project.sections.getSections();

        switch (i % 8)
        {
            case 0:
                assets.selectedPackage = &package;
                project.score.events.clear();
                kernel.generateSong (&assets, 3.0 + i % 3, project, 3);
                break;
            case 1:
                kernel.setDuration (2.0 + i % 5);
                kernel.updateParts (&assets, sections, true, 4);
                break;
            case 2:
                kernel.updateParts (&assets, sections, true, 7);
                break;
            case 3:
                kernel.reshufflePart (&assets, sections, i % static_cast<int> (sections.size()), 5);
                break;
            case 4:
                kernel.loadPreview (*package.preview);
                kernel.setPreviewPlaying (true);
                break;
            case 5:
                previewScore.events.clear();
                kernel.generatePreview (package, 2.0, previewSections, &previewScore);
                kernel.setPreviewPlaying (true);
                break;
            case 6:
                project.scoreTrackSettings.gain = static_cast<float> (-(i % 4) * 10);
                kernel.gainsChanged();
                kernel.setPlayPosition (static_cast<float> (i % 4));
                break;
            default:
                kernel.setMusicPlaying (true);
                kernel.setPlayPosition (0.5f);
                newDeviceRate = i % 16 == 7 ? 48000.0 : 44100.0;
                break;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    stop = true;
    audio.join();
    exporter.join();

    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_GT (audioBlocks.load(), 0);
    EXPECT_GT (exports.load(), 0);
}
